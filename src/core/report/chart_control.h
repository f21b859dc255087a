#pragma once
#include "report/picture.h"

#include <QColor>

namespace gradix {

// The histogram chart as the report sees it: its background colour, which the report
// sets to white while it copies the chart, and the chart copied as a vector picture.
class ChartControl {
public:
    virtual ~ChartControl() = default;
    virtual QColor backgroundColor() const = 0;
    virtual void setBackgroundColor(const QColor &colour) = 0;
    // The chart as it is drawn now, as a vector picture with a raster fallback.
    virtual Picture copyAsVectorPicture() = 0;
};

} // namespace gradix
