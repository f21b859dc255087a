#pragma once
#include "gradix_version.h"
#include <QApplication>
#include <functional>

namespace gradix {

// The application object. An exception that escapes an event handler is caught here, at
// the event loop, and shown in a message box with its text; the program goes on.
class GradixApplication : public QApplication {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Vistarel Gradix ") + QLatin1String(kShortVersion);

    GradixApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // What shows a caught exception's text; a message box unless replaced (tests record).
    using ExceptionReporter = std::function<void(const QString &text)>;
    void setExceptionReporter(ExceptionReporter reporter);

    // The exception box: error icon, the application title as caption, OK.
    static void ShowExceptionBox(const QString &text, QWidget *parent = nullptr);

private:
    void report(const QString &text);

    ExceptionReporter m_reporter;
    bool m_reporting = false;
};

} // namespace gradix
