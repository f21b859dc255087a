#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace gradix {

// A picture handed to the document: a raster image, optionally with a vector form (an SVG
// document) of the same picture. The pixel size is the picture's own size, by which it is
// measured and scaled in the document (at 96 pixels per inch); the raster of a vector
// picture is its fallback and may be rendered at a higher resolution than the pixel size.
class Picture {
public:
    Picture() = default;
    static Picture fromImage(const QImage &image);
    // `fallback` may be null: it is then rendered from the SVG when needed.
    static Picture fromSvg(const QByteArray &svg, const QSize &pixelSize, const QImage &fallback = QImage());

    bool isNull() const;
    bool isVector() const { return !m_svg.isEmpty(); }
    QSize pixelSize() const { return m_pixelSize; }
    int width() const { return m_pixelSize.width(); }
    int height() const { return m_pixelSize.height(); }
    const QImage &raster() const { return m_raster; }
    const QByteArray &svg() const { return m_svg; }

    // The raster form as PNG bytes; a vector picture without a raster renders its SVG at
    // twice its pixel size first (text in the SVG needs a QGuiApplication).
    QByteArray pngBytes() const;

private:
    QImage m_raster;
    QByteArray m_svg;
    QSize m_pixelSize;
};

} // namespace gradix
