#include "report/picture.h"

#include "formats/image_io.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace gradix {

namespace {
constexpr double kPointsPerInch = 72.0;
} // namespace

QSize PrintPixels(QSize own, QSizeF printedPoints)
{
    if (own.isEmpty())
        return QSize();
    if (!(printedPoints.width() > 0.0) || !std::isfinite(printedPoints.width()))
        return own;
    const double neededWidth = std::ceil(printedPoints.width() / kPointsPerInch * kPrintDotsPerInch);
    if (neededWidth >= own.width())
        return own;
    const double scale = neededWidth / own.width();
    return QSize(std::max(1, int(neededWidth)), std::max(1, int(std::lround(own.height() * scale))));
}

Picture Picture::fromImage(const QImage &image)
{
    Picture picture;
    picture.m_raster = image;
    picture.m_pixelSize = image.size();
    return picture;
}

Picture Picture::fromSvg(const QByteArray &svg, const QSize &pixelSize, const QImage &fallback)
{
    Picture picture;
    picture.m_kind = Kind::Vector;
    picture.m_svg = svg;
    picture.m_pixelSize = pixelSize;
    picture.m_raster = fallback;
    return picture;
}

Picture Picture::fromPhoto(std::shared_ptr<const PhotoSource> photo, PhotoOverlay overlay)
{
    Picture picture;
    picture.m_kind = Kind::Photo;
    if (photo)
        picture.m_pixelSize = photo->size;
    picture.m_photo = std::move(photo);
    picture.m_overlay = std::move(overlay);
    return picture;
}

Picture Picture::fromChart(std::shared_ptr<const BarChartData> chart, const QSize &pixelSize)
{
    Picture picture;
    picture.m_kind = Kind::Chart;
    picture.m_chart = std::move(chart);
    picture.m_pixelSize = pixelSize;
    return picture;
}

bool Picture::isNull() const
{
    if (m_pixelSize.isEmpty())
        return true;
    switch (m_kind) {
    case Kind::Raster: return m_raster.isNull();
    case Kind::Vector: return m_svg.isEmpty();
    case Kind::Photo: return !m_photo || (m_photo->jpeg.isEmpty() && m_photo->image.isNull());
    case Kind::Chart: return !m_chart;
    }
    return true;
}

QByteArray Picture::pngBytes() const
{
    QImage image = m_raster;
    if (image.isNull() && !m_svg.isEmpty() && !m_pixelSize.isEmpty()) {
        // Twice the pixel size is print quality at the picture's own size; the longest side
        // stays within 4096 pixels whatever size the caller names.
        const QSize target = (m_pixelSize * 2).boundedTo(QSize(4096, 4096)) == m_pixelSize * 2
                                 ? m_pixelSize * 2
                                 : m_pixelSize.scaled(4096, 4096, Qt::KeepAspectRatio);
        QSvgRenderer renderer(m_svg);
        image = QImage(target, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (renderer.isValid()) {
            QPainter painter(&image);
            renderer.render(&painter);
        }
    }
    return EncodePngFast(image);
}

QByteArray Picture::jpegForPrint(QSizeF printedPoints, QString *error) const
{
    if (!m_photo)
        return QByteArray();
    const PhotoSource &photo = *m_photo;
    const QSize target = PrintPixels(photo.size, printedPoints);
    if (target.isEmpty())
        return QByteArray();
    if (!m_overlay && !photo.jpeg.isEmpty() && target == photo.size)
        return photo.jpeg;

    QImage source = photo.image;
    if (source.isNull() && !photo.jpeg.isEmpty())
        source = DecodeJpegAtLeast(photo.jpeg, target, error).image;
    if (source.isNull())
        return QByteArray();
    if (source.format() != QImage::Format_RGB32)
        source = source.convertToFormat(QImage::Format_RGB32);
    QImage printed = source.size() == target ? source
                                             : source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_overlay) {
        QPainter painter(&printed);
        const double pixelsPerPoint = printedPoints.width() > 0.0 ? target.width() / printedPoints.width() : 1.0;
        m_overlay(painter, target, double(target.width()) / photo.size.width(), pixelsPerPoint);
    }
    return EncodeJpeg(printed, kPhotoJpegQuality, error);
}

} // namespace gradix
