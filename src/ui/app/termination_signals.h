#pragma once
#include <QObject>

class QSocketNotifier;

namespace gradix {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in a terminal) into an
// orderly quit of the event loop, so the main window's close sequence still writes the
// project, the scales and the standard instead of the work of the day being lost.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    static void onSignal(int);
    static int s_pipe[2];
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace gradix
