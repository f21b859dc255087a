#pragma once
#include "measure/keyboard_segment.h"

class QEvent;
class QPainter;
class QPoint;

namespace gradix {

// What the views that draw a segment from the keyboard (KeyboardSegment) share.

// Takes a key the segment acts on now before the window's shortcuts see it (Enter
// assigns, the arrows choose): true when `event` was such a ShortcutOverride.
bool TakeSegmentKey(const KeyboardSegment &keys, QEvent *event);

// The arms of the cross that marks the end the keys move.
constexpr int SegmentEndMarkArm = 6;
// Paints that cross at `end`, in the segment's red.
void PaintSegmentEndMark(QPainter &painter, const QPoint &end);

} // namespace gradix
