#include "app/start_form.h"
#include "app/gradix_application.h"
#include "app/splash_picture.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace gradix {

TStartForm::TStartForm(QWidget *parent) : TStartForm(BuiltInSplashPicture(), parent) {}

QImage TStartForm::DrawPicture()
{
    return DrawSplashPicture(GradixApplication::Title);
}

TStartForm::TStartForm(const QImage &picture, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StartForm"));
    setWindowTitle(GradixApplication::Title);
    setAccessibleName(GradixApplication::Title);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setAccessibleName(QStringLiteral("Gradix"));
    m_picture->setPixmap(QPixmap::fromImage(picture));
    m_picture->setFixedSize(PictureWidth, PictureHeight);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setAccessibleName(QStringLiteral("Загрузка"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(PictureWidth, ProgressHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_picture);
    layout->addWidget(m_progress);
    setFixedSize(PictureWidth, PictureHeight + ProgressHeight);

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
