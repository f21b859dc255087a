#pragma once
#include "report/chart_data.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;

namespace gradix {

// A photograph for the document (a field of view): printed as JPEG at no more pixels than
// its printed size needs at kPrintDotsPerInch. `size` is the picture's own size; `jpeg`
// the file's own bytes when it is a JPEG file (embedded as they are when no scaling is
// needed); `image` the picture decoded, at its own size or reduced, but covering at
// least what print can need.
struct PhotoSource {
    QSize size;
    QByteArray jpeg;
    QImage image;
};

// Drawn over a photograph at print resolution: `painter` works in print pixels of
// `printPixels`; `scale` is print pixels per pixel of the picture's own size and
// `pixelsPerPoint` print pixels per printed point (for text of a fixed printed size).
using PhotoOverlay = std::function<void(QPainter &painter, QSize printPixels, double scale, double pixelsPerPoint)>;

inline constexpr double kPrintDotsPerInch = 300.0;
inline constexpr int kPhotoJpegQuality = 90;

// The pixels a picture of `own` pixels needs when printed `printedPoints` large: no more
// than kPrintDotsPerInch, never more than its own, at least one each way, same shape.
QSize PrintPixels(QSize own, QSizeF printedPoints);

// A picture handed to the document. Its pixel size is the picture's own size, by which it
// is measured and scaled in the document (at 96 pixels per inch).
// - raster: a QImage, embedded as PNG;
// - vector: an SVG document with a raster fallback (rendered from the SVG when none is
//   given), embedded as both;
// - photo: embedded as JPEG at print resolution, optionally with an overlay drawn on it;
// - chart: a bar chart written as a native chart part.
class Picture {
public:
    enum class Kind { Raster, Vector, Photo, Chart };

    Picture() = default;
    static Picture fromImage(const QImage &image);
    // `fallback` may be null: it is then rendered from the SVG when needed.
    static Picture fromSvg(const QByteArray &svg, const QSize &pixelSize, const QImage &fallback = QImage());
    static Picture fromPhoto(std::shared_ptr<const PhotoSource> photo, PhotoOverlay overlay = PhotoOverlay());
    static Picture fromChart(std::shared_ptr<const BarChartData> chart, const QSize &pixelSize);

    bool isNull() const;
    Kind kind() const { return m_kind; }
    bool isVector() const { return m_kind == Kind::Vector; }
    QSize pixelSize() const { return m_pixelSize; }
    int width() const { return m_pixelSize.width(); }
    int height() const { return m_pixelSize.height(); }
    const QImage &raster() const { return m_raster; }
    const QByteArray &svg() const { return m_svg; }
    const PhotoSource *photo() const { return m_photo.get(); }
    bool hasOverlay() const { return bool(m_overlay); }
    const BarChartData *chart() const { return m_chart.get(); }

    // The raster form as PNG bytes; a vector picture without a raster renders its SVG at
    // twice its pixel size first (text in the SVG needs a QGuiApplication).
    QByteArray pngBytes() const;

    // A photo as printed `printedPoints` large: the file's own JPEG bytes when they serve
    // (no overlay, no scaling), else the picture scaled to PrintPixels, the overlay drawn,
    // encoded at kPhotoJpegQuality. Empty (with *error) when it cannot be made.
    QByteArray jpegForPrint(QSizeF printedPoints, QString *error = nullptr) const;

private:
    Kind m_kind = Kind::Raster;
    QImage m_raster;
    QByteArray m_svg;
    QSize m_pixelSize;
    std::shared_ptr<const PhotoSource> m_photo;
    PhotoOverlay m_overlay;
    std::shared_ptr<const BarChartData> m_chart;
};

} // namespace gradix
