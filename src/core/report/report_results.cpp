#include "report/report_results.h"

#include "project/field_container.h"
#include "project/grading.h"
#include "standards/standard_container.h"

#include "project/scale_results.h"

#include <algorithm>
#include <cmath>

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

GradeStatistics StatisticsOfTally(const std::vector<float> &counts)
{
    GradeStatistics statistics;
    double sum = 0.0;
    double largest = 0.0;
    long long n = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        const double c = counts[k];
        if (!(c >= 1.0) || !std::isfinite(c))
            continue;
        const int position = int(k) + 1;
        if (n == 0)
            statistics.Lowest = position;
        statistics.Highest = position;
        n += static_cast<long long>(c);
        sum += c * position;
        largest = std::max(largest, c);
    }
    if (n == 0)
        return statistics;
    statistics.N = int(n);
    statistics.Mean = sum / double(n);
    double squares = 0.0;
    for (size_t k = 0; k < counts.size(); ++k) {
        const double c = counts[k];
        if (!(c >= 1.0) || !std::isfinite(c))
            continue;
        const double d = double(k + 1) - statistics.Mean;
        squares += c * d * d;
        if (c == largest)
            statistics.MostFrequent.push_back(int(k) + 1);
    }
    statistics.Deviation = n > 1 ? std::sqrt(squares / double(n - 1)) : 0.0;
    return statistics;
}

GradeStatistics ScaleStatistics(const StandardContainer &standard, const FieldContainer &fields, int i,
                                bool projectMatchesStandard)
{
    if (!projectMatchesStandard || i < 0 || i >= standard.GetScaleCount())
        return GradeStatistics();
    const int n = standard.GetImageCount(i);
    if (n <= 0)
        return GradeStatistics();
    int total = 0;
    return StatisticsOfTally(fields.TallyScale(i, n, total));
}

QStringList StatisticsCells(const StandardContainer &standard, int i, const GradeStatistics &statistics,
                            const QLocale &locale)
{
    if (statistics.N <= 0)
        return {QString(), QString(), QString()};
    QString mean = FormatOneDecimal(statistics.Mean, locale);
    if (statistics.N > 1)
        mean += QStringLiteral(" ± ") + FormatOneDecimal(statistics.Deviation, locale);
    // The position means little beside grade names that do not start at 1: the nearest
    // grade is named too.
    const int nearest = int(std::lround(statistics.Mean));
    mean += QStringLiteral(" (≈ ") + standard.GetImageName(i, nearest - 1) + QLatin1Char(')');
    const QString lowest = standard.GetImageName(i, statistics.Lowest - 1);
    const QString highest = standard.GetImageName(i, statistics.Highest - 1);
    const QString range = statistics.Lowest == statistics.Highest ? lowest : lowest + QStringLiteral(" – ") + highest;
    return {QString::number(statistics.N), mean, range};
}

} // namespace gradix
