#pragma once
#include "outcome.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace gradix {

// Writes files off the calling thread, one at a time and in the order asked, each
// atomically. A file asked for again before its write began is written once, with the
// newest bytes, so a burst of changes costs one write. Each outcome comes back through
// `written` on the writer's own thread; `Wait` blocks until every write asked for is on
// disk and hands the outcomes not yet delivered over at once, so the caller can report a
// failure before it goes on (before exit, before another project replaces this one).
class BackgroundFileWriter : public QObject {
    Q_OBJECT
public:
    using WriteFunction = std::function<Outcome(const QString &path, const QByteArray &bytes)>;

    // `write` does the writing (an atomic whole-file write unless a test passes another).
    explicit BackgroundFileWriter(WriteFunction write = {}, QObject *parent = nullptr);
    // Waits for the writes asked for; outcomes not yet delivered are dropped.
    ~BackgroundFileWriter() override;

    void Write(const QString &path, QByteArray bytes);
    // Blocks until nothing is queued or being written, then delivers the outcomes.
    void Wait();
    // Writes queued or under way.
    bool Busy() const;

signals:
    void written(const QString &path, const Outcome &outcome);

private:
    struct Job {
        QString path;
        QByteArray bytes;
    };
    void run();
    void deliver();

    WriteFunction m_write;
    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    std::deque<Job> m_queue;
    bool m_running = false;
    std::vector<std::pair<QString, Outcome>> m_done;
    QThreadPool m_pool;
};

} // namespace gradix
