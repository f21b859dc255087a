#pragma once
#include "measure/keyboard_segment.h"
#include <QImage>
#include <QLine>
#include <QWidget>
#include <functional>
#include <optional>

namespace gradix {

// An image control that shows a picture stretched over its whole size. The stretch is
// made at paint time for the part in view (plus a margin for scrolling), smoothly
// (area averaging when shrinking), so a large picture zoomed in or out never becomes a
// second full-size picture and a new picture costs one rescale of what is seen.
class ScaledImageView : public QWidget {
    Q_OBJECT
public:
    explicit ScaledImageView(QWidget *parent = nullptr);

    // The picture is shared, not copied. A null picture shows the background.
    void SetPicture(const QImage &picture);
    void ClearPicture() { SetPicture(QImage()); }
    const QImage &Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }

    // Drawn over the stretched picture whenever part of it is painted, through a painter
    // in control pixels, for a picture of the control's whole size and only within the
    // given part. It never changes the picture or the rescaled tile, so switching it on
    // or off costs no rescale.
    using Overlay = std::function<void(QPainter &painter, const QSize &whole, const QRect &part)>;
    void SetOverlay(Overlay overlay);
    bool HasOverlay() const { return bool(m_overlay); }

    // A line drawn over everything else (the line being measured), in control pixels,
    // red and two pixels wide; nothing when empty.
    void SetMarkLine(const std::optional<QLine> &line);
    const std::optional<QLine> &MarkLine() const { return m_markLine; }

    // With keyboard drawing on, the view takes the focus (Tab or a click) and its keys draw
    // a segment (KeyboardSegment): they give the same mousePressed, mouseMoved and
    // mouseReleased a drag gives, with the left button, and drawingCancelled for Esc.
    void SetKeyboardDrawing(bool on);
    bool KeyboardDrawing() const { return m_keyboardDrawing; }
    bool DrawingByKeys() const { return m_keys.Drawing(); }

    // The stretched picture of `area` (in control pixels) as the view draws it, with the
    // overlay and the line.
    QImage RenderArea(const QRect &area);

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &point);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint &point);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &point);
    // Esc while a segment was being drawn from the keyboard.
    void drawingCancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Draws the overlay and the line of `area` (control pixels) through `painter`, whose
    // origin is the control's.
    void PaintMarks(QPainter &painter, const QRect &area) const;
    QRect MarkLineBounds() const;
    // While the keys draw on the view and it has the focus, a frame round the part in view.
    bool ShowsFocusFrame() const;
    QRect VisibleArea() const;
    void ScrollIntoView(const QPoint &point);
    bool TileCovers(const QRect &area) const;
    void MakeTile(const QRect &wanted);
    void InvalidateTile();

    QImage m_picture;
    Overlay m_overlay;
    std::optional<QLine> m_markLine;
    bool m_keyboardDrawing = false;
    KeyboardSegment m_keys;
    QImage m_tile;     // the stretched picture of m_tileRect
    QRect m_tileRect;  // in control pixels
    QSize m_tileTarget; // the control's size the tile was made for
};

} // namespace gradix
