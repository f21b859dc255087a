/*
 * Turns key presses into the steps of a segment drawn without a mouse. Takes() judges from the
 * drawing flag whether a key matters now, and Key() begins with that same test, so a refused key
 * changes nothing. KeyInView() only picks the point to start from and passes on to Key(). The
 * flag, the current end and the end of the last finished segment carry over between calls.
 */
#include "measure/keyboard_segment.h"

#include <algorithm>

namespace gradix {

namespace {

bool IsStartOrFinish(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

std::optional<QPoint> ArrowStep(int key, Qt::KeyboardModifiers modifiers)
{
    const int step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: return QPoint(-step, 0);
    case Qt::Key_Right: return QPoint(step, 0);
    case Qt::Key_Up: return QPoint(0, -step);
    case Qt::Key_Down: return QPoint(0, step);
    default: return std::nullopt;
    }
}

// Shift (and the keypad's flag on Enter) choose the step; any other modifier makes the key
// someone else's (Ctrl+arrows, Alt+Enter).
bool PlainOrShift(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

QPoint Inside(const QPoint &p, const QRect &bounds)
{
    // std::clamp needs low <= high, while an empty QRect has right() below left(); the inner max
    // keeps that order. right() is the last pixel inside: with left 0 and width 100, x = 105
    // becomes 99.
    return QPoint(std::clamp(p.x(), bounds.left(), std::max(bounds.left(), bounds.right())),
                  std::clamp(p.y(), bounds.top(), std::max(bounds.top(), bounds.bottom())));
}

} // namespace

bool KeyboardSegment::Takes(int key, Qt::KeyboardModifiers modifiers) const
{
    if (!PlainOrShift(modifiers))
        return false;
    if (IsStartOrFinish(key))
        return true;
    return m_drawing && (key == Qt::Key_Escape || ArrowStep(key, modifiers));
}

KeyboardSegment::Action KeyboardSegment::Key(int key, Qt::KeyboardModifiers modifiers, const QRect &bounds,
                                             const QPoint &centre)
{
    if (!Takes(key, modifiers) || bounds.isEmpty())
        return {};
    if (key == Qt::Key_Escape) {
        m_drawing = false;
        // m_lastEnd stays as it was, so the next start goes back to the last finished segment, not
        // the dropped one.
        return {Step::Cancel, m_end};
    }
    if (IsStartOrFinish(key)) {
        if (m_drawing) {
            m_drawing = false;
            m_lastEnd = m_end;
            return {Step::Finish, m_end};
        }
        m_drawing = true;
        // The bounds can differ from those of the previous segment, so the remembered end is used
        // only while they still contain it.
        m_end = m_lastEnd && bounds.contains(*m_lastEnd) ? *m_lastEnd : Inside(centre, bounds);
        return {Step::Start, m_end};
    }
    // The optional holds a value here: Takes() lets through only Enter, Space, Esc and arrows, and
    // all but the arrows have returned above.
    m_end = Inside(m_end + *ArrowStep(key, modifiers), bounds);
    return {Step::Move, m_end};
}

KeyboardSegment::Action KeyboardSegment::KeyInView(int key, Qt::KeyboardModifiers modifiers, const QRect &bounds,
                                                   const QRect &visible)
{
    const QRect inView = visible.intersected(bounds);
    return Key(key, modifiers, bounds, (inView.isEmpty() ? bounds : inView).center());
}

void KeyboardSegment::Reset()
{
    // m_lastEnd survives, so a later start can still continue from it.
    m_drawing = false;
}

QString KeyboardSegment::KeysHelp()
{
    return QStringLiteral("С клавиатуры: Enter или пробел — начало отрезка, стрелки — его конец "
                          "(Shift+стрелка — на 10 пикселей), Enter — измерить, Esc — отмена");
}

} // namespace gradix
