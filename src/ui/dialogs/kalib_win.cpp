#include "dialogs/kalib_win.h"

#include "dialogs/kalk_mast_dialog.h"
#include "keyboard_segment_keys.h"
#include "measure/keyboard_segment.h"
#include "measure/length_unit.h"
#include "prompter.h"

#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace gradix {

// The image control of the calibration window: the picture at one control pixel per
// picture pixel, with the segment being drawn painted over it. The keys draw the segment
// as the mouse does (KeyboardSegment), through the window's mouse handlers.
class CalibrationImage : public QWidget {
public:
    explicit CalibrationImage(TKalibWin *window, QScrollArea *scrollBox)
        : QWidget(nullptr), m_window(window), m_scrollBox(scrollBox)
    {
        setObjectName(QStringLiteral("Image"));
        setAccessibleName(QStringLiteral("Изображение для калибровки"));
        setAccessibleDescription(KeyboardSegment::KeysHelp());
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // A new picture: a segment begun by the keys on the last one is forgotten.
    void setPicture(const QImage &picture)
    {
        m_keys.Reset();
        m_picture = picture;
        setFixedSize(picture.isNull() ? QSize(0, 0) : picture.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        if (!m_picture.isNull()) painter.drawImage(event->rect(), m_picture, event->rect());
        if (m_window->Drawing()) {
            painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
            painter.drawLine(m_window->StartPoint(), m_window->EndPoint());
            // The keys move this end; a segment just started has no length to see.
            if (m_keys.Drawing()) PaintSegmentEndMark(painter, m_window->EndPoint());
        }
    }
    bool event(QEvent *event) override
    {
        return TakeSegmentKey(m_keys, event) || QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const KeyboardSegment::Action action =
            m_keys.KeyInView(event->key(), event->modifiers(), rect(), visibleRegion().boundingRect());
        switch (action.step) {
        case KeyboardSegment::Step::None:
            // Esc with no segment closes the window, as its close box does.
            QWidget::keyPressEvent(event);
            return;
        case KeyboardSegment::Step::Start:
            m_scrollBox->ensureVisible(action.point.x(), action.point.y(), 2 * SegmentEndMarkArm, 2 * SegmentEndMarkArm);
            m_window->ImageMouseDown(Qt::LeftButton, action.point);
            break;
        case KeyboardSegment::Step::Move:
            m_scrollBox->ensureVisible(action.point.x(), action.point.y(), 2 * SegmentEndMarkArm, 2 * SegmentEndMarkArm);
            m_window->ImageMouseMove(action.point);
            break;
        case KeyboardSegment::Step::Finish:
            m_window->ImageMouseUp(action.point);
            break;
        case KeyboardSegment::Step::Cancel:
            m_window->CancelDrawing();
            break;
        }
        update();
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_keys.Reset();
        m_window->ImageMouseDown(event->button(), pixelOf(event));
    }
    void mouseMoveEvent(QMouseEvent *event) override { m_window->ImageMouseMove(pixelOf(event)); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_window->ImageMouseUp(pixelOf(event)); }

private:
    static QPoint pixelOf(const QMouseEvent *event)
    {
        const QPointF p = event->position();
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }

    TKalibWin *m_window;
    QScrollArea *m_scrollBox;
    QImage m_picture;
    KeyboardSegment m_keys;
};

TKalibWin::TKalibWin(QWidget *parent)
    : QDialog(parent)
    , m_showMeasure(ExecDialog<TKalkMastDialog>())
{
    setWindowTitle(QStringLiteral("Калибровка масштаба"));
    setObjectName(QStringLiteral("KalibWin"));
    setModal(true);
    resize(680, 441);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollBox = new QScrollArea(this);
    NameControl(m_scrollBox, QStringLiteral("ScrollBox1"), QStringLiteral("Изображение"));
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image = new CalibrationImage(this, m_scrollBox);
    m_scrollBox->setWidget(m_image);
    layout->addWidget(m_scrollBox);
}

void TKalibWin::SetMeasureDialog(TKalkMastDialog *dialog, Prompter *prompter, ShowDialog<TKalkMastDialog> show)
{
    m_measure = dialog;
    m_prompter = prompter;
    m_showMeasure = std::move(show);
}

void TKalibWin::SetPicture(const QImage &picture)
{
    m_picture = picture;
    m_drawing = false;
    m_image->setPicture(picture);
    // The keys draw on the picture from the start.
    m_image->setFocus(Qt::OtherFocusReason);
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void TKalibWin::ImageMouseDown(Qt::MouseButton, const QPoint &point)
{
    m_drawing = true;
    m_start = m_end = point;
    m_image->update();
}

QWidget *TKalibWin::ImageControl() const
{
    return m_image;
}

void TKalibWin::CancelDrawing()
{
    m_drawing = false;
    m_image->update();
}

void TKalibWin::ImageMouseMove(const QPoint &point)
{
    if (!m_drawing) return;
    m_end = point;
    m_image->update();
}

void TKalibWin::ImageMouseUp(const QPoint &)
{
    // The segment ends at the last point the mouse moved to; the release point itself
    // is not taken.
    if (!m_drawing) return;
    m_drawing = false;
    m_image->update();

    const float dx = float(m_start.x() - m_end.x());
    const float dy = float(m_start.y() - m_end.y());
    const float length = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (length <= 0.0f || !m_measure) return; // a click without movement measures nothing

    const QString text = FormatFixed(length, 1);
    KalkMastValues lengths = m_measure->Values();
    lengths.ScreenLength = lengths.Length = text;
    m_measure->SetValues(lengths);
    for (;;) {
        if (!m_showMeasure(*m_measure)) return; // cancelled: the operator may draw again
        const std::optional<float> physical = ParseNumberChecked(m_measure->Values().Length);
        if (physical && *physical > 0.0f) break;
        if (m_prompter)
            m_prompter->error(QStringLiteral("Физический размер должен быть положительным числом, например 100 или 0,5."));
        else
            return;
    }
    accept();
}

} // namespace gradix
