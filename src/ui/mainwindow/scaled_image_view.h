#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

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

    // Drawn over the stretched picture; it receives the picture at the control's whole
    // size, so the view then rescales the whole picture in one piece.
    using Overlay = std::function<void(QImage &target)>;
    void SetOverlay(Overlay overlay);

    // The stretched picture of `area` (in control pixels) as the view draws it.
    QImage RenderArea(const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect VisibleArea() const;
    bool TileCovers(const QRect &area) const;
    void MakeTile(const QRect &wanted);
    void InvalidateTile();

    QImage m_picture;
    Overlay m_overlay;
    QImage m_tile;     // the stretched picture of m_tileRect
    QRect m_tileRect;  // in control pixels
    QSize m_tileTarget; // the control's size the tile was made for
};

} // namespace gradix
