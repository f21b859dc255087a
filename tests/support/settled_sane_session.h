#pragma once
// The `test` backend of SANE, built with threads, feeds each frame from a reader thread
// that sane_cancel and sane_start end with an asynchronous pthread_cancel. When that
// lands while the reader is inside malloc or free (as it starts, or as it exits after its
// last write) the allocator's lock stays taken and the next thread that allocates hangs.
// The backend ends a reader at sane_cancel, at sane_start, and inside the sane_read that
// reports the end of a frame. This session waits, before each of those, until the reader is in a
// safe place: gone, or blocked in a write to its full pipe or in a sleep (as
// /proc/self/task/<id>/syscall shows).
// Devices with their own hardware do not need it; the tests of the test device do.
#include "sane_scanner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QSet>
#include <sys/syscall.h>
#include <unistd.h>

namespace gradix {

class SettledSaneSession : public ScannerSession {
public:
    explicit SettledSaneSession(std::unique_ptr<SaneSession> inner) : m_inner(std::move(inner))
    {
        m_inner->setOption("select-fd", true);
    }

    SaneSession &sane() { return *m_inner; }

    // From the `page`-th start of a frame on (pages and frames are one on a single-pass
    // device) every read answers `status`, through the backend's own `read-return-value`.
    void failFromPage(int page, const QString &status)
    {
        m_faultPage = page;
        m_fault = status;
    }

    QString deviceName() const override { return m_inner->deviceName(); }
    ScanOptionChoices choices() override { return m_inner->choices(); }
    ScanStatus apply(const ScanOptions &options) override { return m_inner->apply(options); }
    ScanStatus startFrame(FrameParameters &parameters) override
    {
        settle();
        if (m_baseline.isEmpty()) m_baseline = threadIds();
        if (++m_starts == m_faultPage) m_inner->setOption("read-return-value", m_fault);
        const ScanStatus status = m_inner->startFrame(parameters);
        m_expected = parameters.lines < 0 ? -1 : qint64(parameters.lines) * parameters.bytesPerLine;
        m_consumed = 0;
        return status;
    }
    ScanStatus read(unsigned char *buffer, int capacity, int &length) override
    {
        // The read after the last byte of a frame is the one that ends the reader.
        if (m_expected < 0 || m_consumed >= m_expected) settle();
        const ScanStatus status = m_inner->read(buffer, capacity, length);
        if (status == ScanStatus::Good) m_consumed += length;
        return status;
    }
    void cancel() override
    {
        settle();
        m_inner->cancel();
    }

private:
    static QSet<QString> threadIds()
    {
        const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return QSet<QString>(ids.begin(), ids.end());
    }

    // A thread blocked in write(2) or a sleep can be cancelled without harm.
    static bool blockedSafely(const QString &id)
    {
        QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(id));
        if (!file.open(QIODevice::ReadOnly)) return true; // gone meanwhile
        const QByteArray call = file.readAll().split(' ').value(0).trimmed();
        if (call.isEmpty()) return true;
        bool number = false;
        const long value = call.toLong(&number);
        return number && (value == SYS_write || value == SYS_nanosleep || value == SYS_clock_nanosleep);
    }

    void settle()
    {
        if (m_baseline.isEmpty()) return;
        const QString self = QString::number(long(syscall(SYS_gettid)));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            bool safe = true;
            for (const QString &id : threadIds())
                if (!m_baseline.contains(id) && id != self && !blockedSafely(id)) safe = false;
            if (safe) return;
            QThread::usleep(200);
        }
    }

    std::unique_ptr<SaneSession> m_inner;
    QSet<QString> m_baseline; // the threads of the process before the first frame
    int m_starts = 0;
    qint64 m_expected = -1; // bytes of the current frame; -1 while unknown
    qint64 m_consumed = 0;
    int m_faultPage = 0;
    QString m_fault;
};

// Opens a device of the backend as a settled session; null when it does not open.
inline std::unique_ptr<SettledSaneSession> OpenSettled(SaneBackend &backend, const QString &deviceName)
{
    ScanStatus status = ScanStatus::Failed;
    std::unique_ptr<ScannerSession> session = backend.open(deviceName, &status);
    if (!session) return nullptr;
    return std::make_unique<SettledSaneSession>(std::unique_ptr<SaneSession>(static_cast<SaneSession *>(session.release())));
}

} // namespace gradix
