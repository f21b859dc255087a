#include "capture/frame_pipeline.h"

#include "capture/frame_geometry.h"
#include "formats/image_io.h"

#include <QMutexLocker>
#include <QPainter>

namespace gradix {

QImage MirrorFrame(QImage frame, bool vertical, bool horizontal)
{
    if (vertical || horizontal) frame.mirror(horizontal, vertical);
    return frame;
}

QImage ComposePreview(const QImage &frame, const PreviewOptions &options)
{
    return ComposePreview(frame, frame.size(), options);
}

QImage ComposePreview(QImage reduced, QSize frameSize, const PreviewOptions &options)
{
    if (reduced.isNull()) return QImage();
    const QSize control = PreviewSize(frameSize, options.PreviewPercent);
    if (control.isEmpty()) return QImage();
    // A picture of the preview's size that nobody else holds is drawn on in place.
    QImage preview = control != reduced.size() ? reduced.scaled(control, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : reduced.format() == QImage::Format_RGB32 ? std::move(reduced)
                                                                : reduced.convertToFormat(QImage::Format_RGB32);
    if (!options.CropOn && !options.MarkShown) return preview;

    // The strip and the mark are placed in frame coordinates and drawn through the
    // preview's scale, as on a full-size frame that is then reduced.
    QPainter painter(&preview);
    const qreal z = qreal(options.PreviewPercent) * 0.01;
    painter.scale(z, z);
    if (options.CropOn) {
        for (const QRect &r : CropStripRects(control, options.PreviewPercent, options.CropWidth))
            painter.fillRect(r, Qt::blue);
    }
    if (options.MarkShown) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(options.MarkColor);
        pen.setWidth(options.MarkOutlineWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRect mark = MarkRect(control, options.PreviewPercent, options.MarkStep);
        const qreal inset = options.MarkOutlineWidth * 0.5;
        painter.drawEllipse(QRectF(mark).adjusted(inset, inset, -inset, -inset));
    }
    return preview;
}

void FramePipeline::SetOptions(const PreviewOptions &options)
{
    QMutexLocker lock(&m_mutex);
    m_options = options;
}

PreviewOptions FramePipeline::Options() const
{
    QMutexLocker lock(&m_mutex);
    return m_options;
}

FramePipeline::Delivery FramePipeline::Deliver(QImage frame, bool mirrorVertical, bool mirrorHorizontal)
{
    frame = MirrorFrame(std::move(frame), mirrorVertical, mirrorHorizontal);
    QImage preview = ComposePreview(frame, Options());
    return publish(std::move(frame), QByteArray(), mirrorVertical, mirrorHorizontal, std::move(preview));
}

FramePipeline::Delivery FramePipeline::DeliverJpeg(QByteArray jpeg, QSize expected, bool mirrorVertical, bool mirrorHorizontal)
{
    const PreviewOptions options = Options();
    DecodedPicture reduced = DecodeJpegAtLeast(jpeg, PreviewSize(expected, options.PreviewPercent));
    if (reduced.image.isNull()) return Delivery::Refused;
    QImage preview = ComposePreview(MirrorFrame(std::move(reduced.image), mirrorVertical, mirrorHorizontal),
                                    reduced.fullSize, options);
    return publish(QImage(), std::move(jpeg), mirrorVertical, mirrorHorizontal, std::move(preview));
}

FramePipeline::Delivery FramePipeline::publish(QImage frame, QByteArray jpeg, bool mirrorVertical, bool mirrorHorizontal,
                                               QImage preview)
{
    {
        QMutexLocker lock(&m_mutex);
        m_frame = std::move(frame);
        m_jpeg = std::move(jpeg);
        m_jpegMirror[0] = mirrorVertical;
        m_jpegMirror[1] = mirrorHorizontal;
        m_preview = std::move(preview);
    }
    return m_pending.exchange(true) ? Delivery::Quiet : Delivery::Notify;
}

QImage FramePipeline::LatestFrame() const
{
    QByteArray jpeg;
    bool mirror[2];
    {
        QMutexLocker lock(&m_mutex);
        if (!m_frame.isNull() || m_jpeg.isEmpty()) return m_frame;
        jpeg = m_jpeg;
        mirror[0] = m_jpegMirror[0];
        mirror[1] = m_jpegMirror[1];
    }
    const QImage whole = MirrorFrame(DecodeJpeg(jpeg), mirror[0], mirror[1]);
    QMutexLocker lock(&m_mutex);
    // Kept for the next call unless a newer frame came in the meantime.
    if (m_jpeg.constData() == jpeg.constData()) m_frame = whole;
    return whole;
}

QImage FramePipeline::LatestPreview() const
{
    m_pending.store(false);
    QMutexLocker lock(&m_mutex);
    return m_preview;
}

void FramePipeline::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_frame = QImage();
    m_jpeg.clear();
    m_preview = QImage();
    m_pending.store(false);
}

} // namespace gradix
