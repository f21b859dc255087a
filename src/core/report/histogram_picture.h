#pragma once
#include "project/scale_results.h"
#include "report/chart_control.h"
#include "report/picture.h"

#include <QColor>
#include <QSize>
#include <vector>

namespace gradix {

// The histogram of one scale as the report prints it, with the look of the results page:
// no legend, the title line "<name> <title>" in bold blue Arial, one grey bar
// (128, 128, 128) per reference image labelled with the image's name, a value axis with
// grid lines and, with `markers`, each bar's value above it as the results table writes
// it (one decimal for percentages, whole counts otherwise) on white.
//
// The picture is a vector drawing (SVG) of kHistogramPictureSize pixels with a raster
// fallback rendered at kHistogramRasterScale times that size: pasted at 70 % the chart is
// 14.8 cm wide, and the fallback prints at about 200 dots per inch (readers that show
// the fallback print from it; twice the size costs twice the time for no visible gain).
// Text needs a QGuiApplication.
inline constexpr QSize kHistogramPictureSize(800, 450);
inline constexpr double kHistogramRasterScale = 1.5;

Picture DrawHistogramPicture(const ScaleResults &results, bool markers, const QColor &background = Qt::white);

// The report's chart control over the results of one scale: copying it draws the picture
// above with its present background colour. A picture drawn beforehand on white (the
// background the report copies the chart with) may be handed over; it is used as is.
class HistogramChart : public ChartControl {
public:
    HistogramChart(ScaleResults results, bool markers, Picture drawnOnWhite = Picture())
        : m_results(std::move(results)), m_markers(markers), m_drawnOnWhite(std::move(drawnOnWhite))
    {
    }

    QColor backgroundColor() const override { return m_background; }
    void setBackgroundColor(const QColor &colour) override { m_background = colour; }
    Picture copyAsVectorPicture() override;

private:
    ScaleResults m_results;
    bool m_markers;
    Picture m_drawnOnWhite;
    QColor m_background = Qt::white;
};

// The histograms of several scales drawn on white side by side, in the order given.
std::vector<Picture> DrawHistogramPictures(const std::vector<ScaleResults> &results, bool markers);

} // namespace gradix
