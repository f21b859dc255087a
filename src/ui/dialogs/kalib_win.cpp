#include "dialogs/kalib_win.h"

#include "dialogs/kalk_mast_dialog.h"
#include "measure/length_unit.h"
#include "prompter.h"

#include <QLabel>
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
// picture pixel, with the segment being drawn painted over it.
class CalibrationImage : public QWidget {
public:
    explicit CalibrationImage(TKalibWin *window)
        : QWidget(nullptr), m_window(window)
    {
        setObjectName(QStringLiteral("Image"));
        setAccessibleName(QStringLiteral("Изображение для калибровки"));
        setCursor(Qt::CrossCursor);
    }

    void setPicture(const QImage &picture)
    {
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
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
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
    QImage m_picture;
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
    m_image = new CalibrationImage(this);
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
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void TKalibWin::ImageMouseDown(Qt::MouseButton, const QPoint &point)
{
    m_drawing = true;
    m_start = m_end = point;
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
