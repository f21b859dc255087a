#pragma once
#include <QImage>
#include <QWidget>

namespace gradix {

// The live picture of the capture wizard: shows the preview it is given, already scaled
// and drawn on by the grabbing thread, and takes its size from it. Black until the first
// frame.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    // Returns true when the picture's size changed (the scroll box then centres again).
    bool ShowFrame(const QImage &preview);
    void Clear();
    const QImage &Frame() const { return m_frame; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
};

} // namespace gradix
