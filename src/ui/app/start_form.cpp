#include "app/start_form.h"
#include "app/gradix_application.h"
#include "app/splash_picture.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace gradix {
namespace {

// The bar has a fixed size and draws no text, and is drawn flat. QProgressBar's own size
// hints measure its text, which would set up the font database (fontconfig) before the
// splash can show; the style's bar (gradients, cached pixmaps) took about a millisecond
// at each of the start sequence's steps. The font set-up is left to the main window, on
// a thread.
class SplashProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QSize sizeHint() const override { return {SplashPictureWidth, TStartForm::ProgressHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        const qint64 span = qint64(maximum()) - minimum();
        const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, span);
        const int filled = span > 0 ? int((width() - 2) * done / span) : 0;
        painter.fillRect(QRect(1, 1, filled, height() - 2), palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TStartForm::TStartForm(QWidget *parent) : TStartForm(BuiltInSplashPicture(), parent) {}

TStartForm::TStartForm(const QImage &picture, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StartForm"));
    setWindowTitle(GradixApplication::Title);
    setAccessibleName(GradixApplication::Title);

    auto *shown = new QLabel(this);
    shown->setObjectName(QStringLiteral("Picture"));
    shown->setAccessibleName(QStringLiteral("Gradix"));
    shown->setPixmap(QPixmap::fromImage(picture));
    shown->setFixedSize(SplashPictureWidth, SplashPictureHeight);

    m_progress = new SplashProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setAccessibleName(QStringLiteral("Загрузка"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(SplashPictureWidth, ProgressHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(shown);
    layout->addWidget(m_progress);
    setFixedSize(SplashPictureWidth, SplashPictureHeight + ProgressHeight);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TStartForm::SetProgress(int percent)
{
    // The bar paints itself at once (not at the next pass of the event loop) whenever the
    // new value changes what it shows.
    m_progress->setValue(percent);
}

int TStartForm::Progress() const
{
    return m_progress->value();
}

} // namespace gradix
