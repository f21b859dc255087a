#pragma once
// The `test` backend of SANE, built with threads, feeds each frame from a reader thread.
// It ends that thread (at sane_cancel, at sane_start and inside the sane_read that reports
// the end of a frame) by closing the pipe and then cancelling the thread asynchronously.
// A reader that was blocked on the pipe, or that has just written its last byte, is then
// on its way out through free(); a cancellation landing there leaves the allocator's lock
// taken and the process hangs. So this session lets the device end a reader only once
// the reader has finished on its own: before a read that may be the last it waits for
// data or for the reader to be gone, and before a cancel it drains the pipe itself until
// the reader is gone. Devices with their own hardware do not need it; tests of the test
// device do.
#include "sane_scanner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <poll.h>
#include <sys/ioctl.h>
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
        drainUntilReaderGone();
        if (m_baseline.isEmpty()) m_baseline = threadIds();
        if (++m_starts == m_faultPage) m_inner->setOption("read-return-value", m_fault);
        return m_inner->startFrame(parameters);
    }
    ScanStatus read(unsigned char *buffer, int capacity, int &length) override
    {
        waitForDataOrReaderGone();
        return m_inner->read(buffer, capacity, length);
    }
    void cancel() override
    {
        drainUntilReaderGone();
        m_inner->cancel();
    }

private:
    static QSet<QString> threadIds()
    {
        const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return QSet<QString>(ids.begin(), ids.end());
    }

    static QByteArray threadName(const QString &id)
    {
        QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    // The reader is started by the thread that calls sane_start (this one) and inherits
    // its name; threads Qt starts meanwhile have names of their own.
    bool readerGone() const
    {
        if (m_baseline.isEmpty()) return true;
        const QString self = QString::number(long(syscall(SYS_gettid)));
        const QByteArray name = threadName(self);
        for (const QString &id : threadIds())
            if (!m_baseline.contains(id) && id != self && threadName(id) == name) return false;
        return true;
    }

    int pending(int fd) const
    {
        int bytes = 0;
        return fd >= 0 && ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
    }

    void waitForDataOrReaderGone()
    {
        const int fd = m_inner->selectFd();
        QElapsedTimer waited;
        waited.start();
        while (pending(fd) == 0 && !readerGone() && waited.elapsed() < 10000) QThread::usleep(100);
    }

    void drainUntilReaderGone()
    {
        const int fd = m_inner->selectFd();
        std::vector<char> sink(64 * 1024);
        QElapsedTimer waited;
        waited.start();
        while (!readerGone() && waited.elapsed() < 10000) {
            pollfd p{fd, POLLIN, 0};
            if (fd >= 0 && poll(&p, 1, 1) > 0 && (p.revents & POLLIN) && pending(fd) > 0)
                (void)::read(fd, sink.data(), std::min<size_t>(sink.size(), size_t(pending(fd))));
        }
    }

    std::unique_ptr<SaneSession> m_inner;
    QSet<QString> m_baseline; // the threads of the process before the first frame
    int m_starts = 0;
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

// A SANE backend whose sessions are settled ones, for code that opens devices itself.
class SettledSaneBackend : public ScannerBackend {
public:
    QList<ScannerDevice> listDevices(ScanStatus *status = nullptr) override { return m_sane.listDevices(status); }
    std::unique_ptr<ScannerSession> open(const QString &deviceName, ScanStatus *status) override
    {
        std::unique_ptr<ScannerSession> session = m_sane.open(deviceName, status);
        if (!session) return nullptr;
        return std::make_unique<SettledSaneSession>(std::unique_ptr<SaneSession>(static_cast<SaneSession *>(session.release())));
    }

private:
    SaneBackend m_sane;
};

} // namespace gradix
