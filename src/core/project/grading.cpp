#include "project/grading.h"
#include "project/field_container.h"

namespace gradix {

bool ProjectMatchesStandard(const QString &projectStandard, const QString &loadedStandard)
{
    return projectStandard.isEmpty() || projectStandard == loadedStandard;
}

QString StandardChangeQuestion(const QString &projectStandard, const QString &loadedStandard)
{
    return QStringLiteral("ВНИМАНИЕ! База содержит данные по стандарту ") + projectStandard
        + QStringLiteral(" При переходе на стандарт ") + loadedStandard
        + QStringLiteral(" Результаты анализа будут утеряны! Продолжить?");
}

QString StandardChangeCaption()
{
    return QStringLiteral("Смена действующего стандарта");
}

QString ValueText(int value, const QStringList &referenceNames)
{
    const int position = value - 1;
    if (position < 0 || position >= referenceNames.size())
        return QStringLiteral("-");
    return referenceNames.at(position);
}

QStringList ValueColumnTexts(const FieldContainer &fields, int scale, const QStringList &referenceNames,
                             bool projectMatches)
{
    QStringList texts;
    texts.reserve(fields.Count());
    const bool named = projectMatches && !referenceNames.isEmpty() && scale >= 0
        && scale < FieldContainer::MaxScales;
    for (int i = 0; i < fields.Count(); ++i)
        texts << (named ? ValueText(fields.GetValue(i, scale), referenceNames) : QStringLiteral("-"));
    return texts;
}

} // namespace gradix
