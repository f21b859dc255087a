#pragma once
#include "dialogs/dialog_support.h"
#include "dialogs/kalk_mast_dialog.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

class QScrollArea;

namespace gradix {

class Prompter;
class CalibrationImage;

// "Калибровка масштаба": shows the calibration picture at its own size in a scroll box;
// the operator drags a segment over an object of known length. The segment is drawn
// over the picture while the button is held and never changes the picture itself.
// Releasing the button asks for the physical length (TKalkMastDialog); when that is
// given, the window closes with OK.
class TKalibWin : public QDialog {
    Q_OBJECT
public:
    explicit TKalibWin(QWidget *parent = nullptr);

    // The dialog that takes the physical length, the prompter for refusals, and how that
    // dialog is shown.
    void SetMeasureDialog(TKalkMastDialog *dialog, Prompter *prompter,
                          ShowDialog<TKalkMastDialog> show = ExecDialog<TKalkMastDialog>());
    TKalkMastDialog *MeasureDialog() const { return m_measure; }

    // Replaces the picture; the image control takes its size.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

    // Mouse handling of the image control, in picture pixels.
    void ImageMouseDown(Qt::MouseButton button, const QPoint &point);
    void ImageMouseMove(const QPoint &point);
    void ImageMouseUp(const QPoint &point);
    // Esc while the segment is drawn from the keyboard: nothing is measured.
    void CancelDrawing();
    // The image control, which takes the keys that draw the segment.
    QWidget *ImageControl() const;

    bool Drawing() const { return m_drawing; }
    QPoint StartPoint() const { return m_start; }
    QPoint EndPoint() const { return m_end; }


private:
    QScrollArea *m_scrollBox;
    CalibrationImage *m_image;
    QImage m_picture;
    bool m_drawing = false;
    QPoint m_start;
    QPoint m_end;

    TKalkMastDialog *m_measure = nullptr;
    Prompter *m_prompter = nullptr;
    ShowDialog<TKalkMastDialog> m_showMeasure;
};

} // namespace gradix
