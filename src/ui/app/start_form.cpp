#include "app/start_form.h"
#include "app/gradix_application.h"
#include "app/splash_picture.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace gradix {
namespace {

// The bar has a fixed size and draws no text. QProgressBar's own size hints measure its
// text, which would set up the font database (fontconfig) before the splash can show:
// the splash draws no text, so that set-up is left to the main window, on a thread.
class SplashProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QSize sizeHint() const override { return {SplashPictureWidth, TStartForm::ProgressHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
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
