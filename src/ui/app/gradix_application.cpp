#include "app/gradix_application.h"
#include <QIcon>
#include <QMessageBox>
#include <exception>

namespace gradix {

GradixApplication::GradixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Gradix"));
    setApplicationVersion(QLatin1String(kVersion));
    // The installed desktop entry and icon carry this name; the built-in icon serves where
    // the icon theme does not hold it (a program started from the build folder).
    setDesktopFileName(QStringLiteral("org.gradix.Gradix"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.gradix.Gradix"),
                                   QIcon(QStringLiteral(":/gradix/org.gradix.Gradix.svg"))));
}

void GradixApplication::setExceptionReporter(ExceptionReporter reporter)
{
    m_reporter = std::move(reporter);
}

void GradixApplication::ShowExceptionBox(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, Title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool GradixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Непредвиденная ошибка."));
    }
    return false;
}

void GradixApplication::report(const QString &text)
{
    // An exception thrown while its box is up (from an event the box's loop delivers) must
    // not stack boxes without end: the first box stands for both.
    if (m_reporting) {
        qWarning("Gradix: %s", qPrintable(text));
        return;
    }
    m_reporting = true;
    try {
        if (m_reporter)
            m_reporter(text);
        else
            ShowExceptionBox(text, activeWindow());
    } catch (...) {
    }
    m_reporting = false;
}

} // namespace gradix
