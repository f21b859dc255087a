#pragma once
#include <QString>
#include <QStringList>

namespace gradix {

class FieldContainer;
class StandardContainer;

// The report's summaries of how the project's fields are graded, scale by scale. The tally
// of scale i counts, for every reference image k of the scale, the fields whose value for
// scale i is k + 1. A project that belongs to another standard than the loaded one has no
// results in any of its scales: its values name reference images of that other standard.

// Scale i exists, has reference images and at least one field graded in it.
bool ScaleHasResults(const StandardContainer &standard, const FieldContainer &fields, int i,
                     bool projectMatchesStandard = true);

// The names of the most often assigned reference images of scale i, in scale order,
// joined by "-" (one name unless several tie); empty when the scale has no results.
QString ScaleResultText(const StandardContainer &standard, const FieldContainer &fields, int i,
                        bool projectMatchesStandard = true);

// "Результат : " and the names of ScaleResultText of every scale with results, all joined
// by "-" across the scales; empty when no scale has results.
QString OverallResultText(const StandardContainer &standard, const FieldContainer &fields,
                          bool projectMatchesStandard = true);

// What the field list shows for scale i, one text per field: the name of the assigned
// reference image, "-" where none (no value, or a position the scale does not hold).
QStringList ReportValueTexts(const StandardContainer &standard, const FieldContainer &fields, int i,
                             bool projectMatchesStandard = true);

} // namespace gradix
