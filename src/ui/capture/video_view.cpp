#include "capture/video_view.h"

#include <QPainter>

namespace gradix {

VideoView::VideoView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    resize(320, 240);
}

bool VideoView::ShowFrame(const QImage &preview)
{
    if (preview.isNull()) return false;
    const bool resized = preview.size() != m_frame.size();
    m_frame = preview;
    if (resized) resize(preview.size());
    update();
    return resized;
}

void VideoView::Clear()
{
    m_frame = QImage();
    update();
}

QSize VideoView::sizeHint() const
{
    return m_frame.isNull() ? QSize(320, 240) : m_frame.size();
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, m_frame);
}

} // namespace gradix
