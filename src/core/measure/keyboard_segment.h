#pragma once
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>
#include <optional>

namespace gradix {

// Drawing a segment from the keyboard, for a view that measures segments drawn with the
// mouse: Enter or Space starts one (at the end of the previous segment while that lies
// in the view, else at the centre of what is in view), the arrows move its end by one
// view pixel (ten with Shift), Enter or Space finishes it, Esc drops it. The view turns
// each step into the press, move or release a mouse drag gives, so a segment is
// measured by the same code whichever way it was drawn.
class KeyboardSegment {
public:
    enum class Step { None, Start, Move, Finish, Cancel };
    struct Action {
        Step step = Step::None;
        QPoint point; // where the mouse would be: the start, or the end reached
    };

    // What the key does. `bounds` are the view's pixels, `centre` the middle of the part
    // in view. Keys that do nothing here (an arrow before a start) give Step::None and are
    // left to the view's other users.
    Action Key(int key, Qt::KeyboardModifiers modifiers, const QRect &bounds, const QPoint &centre);
    // The same for a view whose part `visible` is in view: the centre is that part's, or
    // the whole view's when none of it is in view.
    Action KeyInView(int key, Qt::KeyboardModifiers modifiers, const QRect &bounds, const QRect &visible);
    // The key is one Key() acts on now (a view takes it before the window's shortcuts).
    bool Takes(int key, Qt::KeyboardModifiers modifiers) const;

    bool Drawing() const { return m_drawing; }
    QPoint End() const { return m_end; }
    // The mouse took over the view (or its tool changed): a segment being drawn is
    // forgotten, without a step.
    void Reset();

    // The keys, for tool tips.
    static QString KeysHelp();

private:
    bool m_drawing = false;
    QPoint m_end;
    std::optional<QPoint> m_lastEnd;
};

} // namespace gradix
