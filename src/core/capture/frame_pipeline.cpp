#include "capture/frame_pipeline.h"

#include "capture/frame_geometry.h"

#include <QMutexLocker>
#include <QPainter>

namespace gradix {

QImage MirrorFrame(const QImage &frame, bool vertical, bool horizontal)
{
    if (!vertical && !horizontal) return frame;
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    return frame.flipped((horizontal ? Qt::Horizontal : Qt::Orientations()) | (vertical ? Qt::Vertical : Qt::Orientations()));
#else
    return frame.mirrored(horizontal, vertical);
#endif
}

QImage ComposePreview(const QImage &frame, const PreviewOptions &options)
{
    if (frame.isNull()) return QImage();
    const QSize control = PreviewSize(frame.size(), options.PreviewPercent);
    if (control.isEmpty()) return QImage();
    QImage preview = control == frame.size()
                         ? frame.convertToFormat(QImage::Format_RGB32)
                         : frame.scaled(control, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

bool FramePipeline::Deliver(QImage frame, bool mirrorVertical, bool mirrorHorizontal)
{
    frame = MirrorFrame(frame, mirrorVertical, mirrorHorizontal);
    const QImage preview = ComposePreview(frame, Options());
    {
        QMutexLocker lock(&m_mutex);
        m_frame = std::move(frame);
        m_preview = preview;
    }
    return !m_pending.exchange(true);
}

QImage FramePipeline::LatestFrame() const
{
    QMutexLocker lock(&m_mutex);
    return m_frame;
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
    m_preview = QImage();
    m_pending.store(false);
}

} // namespace gradix
