#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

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

// How the graded fields of a scale spread over its reference images, by position (1 for
// the first image). The deviation is the sample standard deviation (n − 1), 0 for a
// single field. Positions of the most frequent images are listed in scale order.
struct GradeStatistics {
    int N = 0;
    double Mean = 0.0;
    double Deviation = 0.0;
    int Lowest = 0;
    int Highest = 0;
    std::vector<int> MostFrequent;
};

// Statistics of a tally: counts[k] fields graded with reference image k + 1. Counts that
// are not whole, positive numbers count as none.
GradeStatistics StatisticsOfTally(const std::vector<float> &counts);

// The statistics of scale i over the project's fields (N 0 when it has no results).
GradeStatistics ScaleStatistics(const StandardContainer &standard, const FieldContainer &fields, int i,
                                bool projectMatchesStandard = true);

// The cells the per-scale table adds for a scale: N; the mean position ± deviation with
// one decimal and the grade nearest the mean ("3,4 ± 1,2 (≈ Балл 3)", no deviation for a
// single field); the range as the names of
// the lowest and highest grades ("Балл 2 – Балл 5", one name when they are the same).
// All empty for N 0.
QStringList StatisticsCells(const StandardContainer &standard, int i, const GradeStatistics &statistics,
                            const QLocale &locale = QLocale::system());

} // namespace gradix
