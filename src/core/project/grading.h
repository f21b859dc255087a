#pragma once
#include <QString>
#include <QStringList>

namespace gradix {

class FieldContainer;

// The project matches the loaded standard while it is not yet bound (empty name) or
// bound to exactly that name (letter case counts).
bool ProjectMatchesStandard(const QString &projectStandard, const QString &loadedStandard);

// The question asked before grading under another standard than the project's.
QString StandardChangeQuestion(const QString &projectStandard, const QString &loadedStandard);
QString StandardChangeCaption();

// What the field list shows for a value: the name of the reference image at position
// value − 1 of the scale, "-" for 0 or a position the scale does not hold.
// `referenceNames` holds the scale's reference-image names by position.
QString ValueText(int value, const QStringList &referenceNames);

// The value column of the field list for one scale, one text per field 0..Count−1.
// Every text is "-" when the scale has no reference images or the project belongs to
// another standard.
QStringList ValueColumnTexts(const FieldContainer &fields, int scale, const QStringList &referenceNames,
                             bool projectMatches);

} // namespace gradix
