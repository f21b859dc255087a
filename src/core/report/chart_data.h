#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace gradix {

// A bar chart as the document keeps it: written as a native chart part that word
// processors draw themselves (vector, with their own fonts), not as a picture.
struct BarChartData {
    QString title;          // one line above the plot
    QString valueAxisTitle; // beside the value axis, turned upright
    QStringList categories; // one per bar, in order
    std::vector<double> values;
    bool valueLabels = true; // each bar's value above it; bars of 0 carry none
    bool percent = true;     // values written with one decimal, else whole numbers
};

} // namespace gradix
