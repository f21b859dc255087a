#include "report/report_results.h"

#include "project/field_container.h"
#include "project/grading.h"
#include "standards/standard_container.h"

#include <algorithm>

namespace gradix {

namespace {

const QString kNameSeparator = QStringLiteral("-");

// The names of the most often assigned reference images of scale i, or none.
QStringList mostFrequentNames(const StandardContainer &standard, const FieldContainer &fields, int i,
                              bool projectMatchesStandard)
{
    QStringList names;
    if (!projectMatchesStandard || i < 0 || i >= standard.GetScaleCount())
        return names;
    const int n = standard.GetImageCount(i);
    if (n <= 0)
        return names;
    int total = 0;
    const std::vector<float> counts = fields.TallyScale(i, n, total);
    const float largest = *std::max_element(counts.begin(), counts.end());
    if (!(largest > 0.0f))
        return names;
    for (int k = 0; k < n; ++k) {
        if (counts[size_t(k)] == largest)
            names << standard.GetImageName(i, k);
    }
    return names;
}

} // namespace

bool ScaleHasResults(const StandardContainer &standard, const FieldContainer &fields, int i,
                     bool projectMatchesStandard)
{
    return !mostFrequentNames(standard, fields, i, projectMatchesStandard).isEmpty();
}

QString ScaleResultText(const StandardContainer &standard, const FieldContainer &fields, int i,
                        bool projectMatchesStandard)
{
    return mostFrequentNames(standard, fields, i, projectMatchesStandard).join(kNameSeparator);
}

QString OverallResultText(const StandardContainer &standard, const FieldContainer &fields,
                          bool projectMatchesStandard)
{
    QStringList names;
    for (int i = 0; i < standard.GetScaleCount(); ++i)
        names << mostFrequentNames(standard, fields, i, projectMatchesStandard);
    if (names.isEmpty())
        return QString();
    return QStringLiteral("Результат : ") + names.join(kNameSeparator);
}

QStringList ReportValueTexts(const StandardContainer &standard, const FieldContainer &fields, int i,
                             bool projectMatchesStandard)
{
    QStringList names;
    for (int k = 0; k < standard.GetImageCount(i); ++k)
        names << standard.GetImageName(i, k);
    return ValueColumnTexts(fields, i, names, projectMatchesStandard);
}

} // namespace gradix
