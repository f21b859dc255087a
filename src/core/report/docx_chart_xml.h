#pragma once
#include "report/chart_data.h"

#include <QByteArray>

namespace gradix {

// A chart part (word/charts/chartN.xml) drawing a bar chart: one grey series, the title
// in bold blue, the value axis from 0 with grid lines and its title, category names
// under the bars, and (when asked) each non-empty bar's value above it. The numbers are
// held in the part itself; no workbook is embedded.
QByteArray BarChartXml(const BarChartData &chart);

} // namespace gradix
