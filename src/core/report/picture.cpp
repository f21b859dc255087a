#include "report/picture.h"

#include "formats/image_io.h"

#include <QPainter>
#include <QSvgRenderer>

namespace gradix {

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
    picture.m_svg = svg;
    picture.m_pixelSize = pixelSize;
    picture.m_raster = fallback;
    return picture;
}

bool Picture::isNull() const
{
    return m_pixelSize.isEmpty() || (m_raster.isNull() && m_svg.isEmpty());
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

} // namespace gradix
