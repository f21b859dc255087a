#include "mainwindow/scaled_image_view.h"
#include "keyboard_segment_keys.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace gradix {

namespace {
// Below this many control pixels the whole stretched picture is made in one piece.
constexpr qint64 kWholeTileLimit = 4 * 1000 * 1000;
}

ScaledImageView::ScaledImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScaledImageView::SetPicture(const QImage &picture)
{
    // The same pixels again (a redraw at an unchanged size) keep the rescaled tile.
    if (!picture.isNull() && picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    if (!m_picture.isNull() && m_picture.format() != QImage::Format_RGB32)
        m_picture = m_picture.convertToFormat(QImage::Format_RGB32);
    InvalidateTile();
    update();
}

void ScaledImageView::SetOverlay(Overlay overlay)
{
    if (!overlay && !m_overlay)
        return;
    m_overlay = std::move(overlay);
    update();
}

QRect ScaledImageView::MarkLineBounds() const
{
    if (!m_markLine)
        return QRect();
    // The pen is two pixels wide: a margin of a few pixels covers its ends and corners,
    // and the cross at the end.
    const int margin = SegmentEndMarkArm + 3;
    return QRect(m_markLine->p1(), m_markLine->p2()).normalized().adjusted(-margin, -margin, margin, margin);
}

void ScaledImageView::SetMarkLine(const std::optional<QLine> &line)
{
    if (line == m_markLine)
        return;
    const QRect before = MarkLineBounds();
    m_markLine = line;
    // Only what the line covered and covers now is painted again.
    update(before.united(MarkLineBounds()));
}

bool ScaledImageView::ShowsFocusFrame() const
{
    return m_keyboardDrawing && hasFocus();
}

void ScaledImageView::PaintMarks(QPainter &painter, const QRect &area) const
{
    if (m_overlay)
        m_overlay(painter, size(), area);
    if (ShowsFocusFrame()) {
        painter.save();
        painter.setClipRect(area);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(VisibleArea()).adjusted(1, 1, -1, -1));
        painter.restore();
    }
    if (m_markLine) {
        painter.save();
        painter.setClipRect(area);
        painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(*m_markLine);
        // The keys move this end; a segment just started has no length to see.
        if (m_keys.Drawing()) PaintSegmentEndMark(painter, m_markLine->p2());
        painter.restore();
    }
}

void ScaledImageView::InvalidateTile()
{
    m_tile = QImage();
    m_tileRect = QRect();
}

void ScaledImageView::resizeEvent(QResizeEvent *event)
{
    InvalidateTile();
    QWidget::resizeEvent(event);
}

bool ScaledImageView::TileCovers(const QRect &area) const
{
    return !m_tile.isNull() && m_tileTarget == size() && m_tileRect.contains(area.intersected(rect()));
}

QRect ScaledImageView::VisibleArea() const
{
    const QRect visible = visibleRegion().boundingRect();
    return visible.isEmpty() ? rect() : visible;
}

void ScaledImageView::MakeTile(const QRect &wanted)
{
    const QSize target = size();
    QRect tileRect;
    if (qint64(target.width()) * target.height() <= kWholeTileLimit) {
        tileRect = rect();
    } else {
        // The part in view and half a view on every side, so that scrolling a little
        // needs no new rescale.
        const QRect visible = VisibleArea().united(wanted);
        tileRect = visible.adjusted(-visible.width() / 2, -visible.height() / 2, visible.width() / 2,
                                    visible.height() / 2)
                       .intersected(rect());
    }

    const double sx = double(m_picture.width()) / target.width();
    const double sy = double(m_picture.height()) / target.height();
    const int x0 = std::clamp(int(std::floor(tileRect.left() * sx)), 0, m_picture.width() - 1);
    const int y0 = std::clamp(int(std::floor(tileRect.top() * sy)), 0, m_picture.height() - 1);
    const int x1 = std::clamp(int(std::ceil((tileRect.right() + 1) * sx)), x0 + 1, m_picture.width());
    const int y1 = std::clamp(int(std::ceil((tileRect.bottom() + 1) * sy)), y0 + 1, m_picture.height());

    if (tileRect == rect()) {
        m_tile = m_picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // A view on the source pixels of the tile, without copying them.
        const QImage source(m_picture.constBits() + qsizetype(y0) * m_picture.bytesPerLine() + qsizetype(x0) * 4,
                            x1 - x0, y1 - y0, m_picture.bytesPerLine(), m_picture.format());
        const QRect mapped(int(std::lround(x0 / sx)), int(std::lround(y0 / sy)),
                           std::max(1, int(std::lround((x1 - x0) / sx))), std::max(1, int(std::lround((y1 - y0) / sy))));
        m_tile = source.scaled(mapped.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        tileRect = mapped;
    }
    m_tileRect = tileRect;
    m_tileTarget = target;
}

QImage ScaledImageView::RenderArea(const QRect &area)
{
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(palette().color(backgroundRole()));
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return out;
    if (!TileCovers(area))
        MakeTile(area);
    QPainter painter(&out);
    painter.translate(-area.topLeft());
    painter.drawImage(m_tileRect.topLeft(), m_tile);
    PaintMarks(painter, area);
    return out;
}

void ScaledImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        painter.fillRect(area, palette().color(backgroundRole()));
        return;
    }
    if (!TileCovers(area)) {
        const bool hadTile = !m_tile.isNull();
        MakeTile(area);
        // A partial repaint after scrolling must not join two tiles whose rounding
        // differs: repaint all that is in view from the new tile.
        if (hadTile && !area.contains(VisibleArea()))
            update(VisibleArea());
    }
    if (!m_tileRect.contains(area))
        painter.fillRect(area, palette().color(backgroundRole()));
    painter.drawImage(m_tileRect.topLeft(), m_tile);
    PaintMarks(painter, area);
}

// The control pixel under the pointer.
static QPoint PixelAt(const QMouseEvent *event)
{
    const QPointF p = event->position();
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void ScaledImageView::SetKeyboardDrawing(bool on)
{
    m_keyboardDrawing = on;
    m_keys.Reset();
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    update(VisibleArea());
}

void ScaledImageView::ScrollIntoView(const QPoint &point)
{
    QWidget *viewport = parentWidget();
    if (auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr))
        area->ensureVisible(point.x(), point.y(), 2 * SegmentEndMarkArm, 2 * SegmentEndMarkArm);
}

bool ScaledImageView::event(QEvent *event)
{
    // The window's own keys (Enter assigns, the arrows choose on the «Эталоны» page) wait
    // while the view draws with them.
    return (m_keyboardDrawing && TakeSegmentKey(m_keys, event)) || QWidget::event(event);
}

void ScaledImageView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_keyboardDrawing)
        update(VisibleArea());
}

void ScaledImageView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (m_keyboardDrawing)
        update(VisibleArea());
}

void ScaledImageView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Scrolling moves what was drawn, the frame too: it is drawn again round the new part in view.
    if (ShowsFocusFrame())
        update(VisibleArea());
}

void ScaledImageView::keyPressEvent(QKeyEvent *event)
{
    if (!m_keyboardDrawing) {
        QWidget::keyPressEvent(event);
        return;
    }
    const KeyboardSegment::Action action = m_keys.KeyInView(event->key(), event->modifiers(), rect(), VisibleArea());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (action.step) {
    case KeyboardSegment::Step::None:
        QWidget::keyPressEvent(event);
        return;
    case KeyboardSegment::Step::Start:
        ScrollIntoView(action.point);
        emit mousePressed(Qt::LeftButton, modifiers, action.point);
        break;
    case KeyboardSegment::Step::Move:
        ScrollIntoView(action.point);
        emit mouseMoved(Qt::LeftButton, modifiers, action.point);
        break;
    case KeyboardSegment::Step::Finish:
        emit mouseReleased(Qt::LeftButton, modifiers, action.point);
        break;
    case KeyboardSegment::Step::Cancel:
        emit drawingCancelled();
        break;
    }
    // The end's cross comes and goes with the segment.
    update(MarkLineBounds());
    event->accept();
}

void ScaledImageView::mousePressEvent(QMouseEvent *event)
{
    m_keys.Reset();
    emit mousePressed(event->button(), event->modifiers(), PixelAt(event));
}

void ScaledImageView::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->buttons(), event->modifiers(), PixelAt(event));
}

void ScaledImageView::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->button(), event->modifiers(), PixelAt(event));
}

} // namespace gradix
