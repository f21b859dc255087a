/*
 * Lets a segment drawn from the keyboard claim its keys ahead of shortcuts, and paints the cross
 * at its moving end.
 */
#include "keyboard_segment_keys.h"
#include <QKeyEvent>
#include <QPainter>

namespace gradix {

bool TakeSegmentKey(const KeyboardSegment &keys, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!keys.Takes(key->key(), key->modifiers()))
        return false;
    // In Qt an accepted ShortcutOverride arrives next as an ordinary key press instead of
    // triggering a shortcut.
    event->accept();
    return true;
}

void PaintSegmentEndMark(QPainter &painter, const QPoint &end)
{
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.drawLine(end - QPoint(SegmentEndMarkArm, 0), end + QPoint(SegmentEndMarkArm, 0));
    painter.drawLine(end - QPoint(0, SegmentEndMarkArm), end + QPoint(0, SegmentEndMarkArm));
}

} // namespace gradix
