#pragma once
#include "outcome.h"
#include "scan/page_assembler.h"
#include "scan/scan_naming.h"
#include "scan/scanner_port.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace gradix {

// How a scanning run ended.
struct ScanSummary {
    ScanStatus status = ScanStatus::Good; // Good: the run ended as it should
    int failedPage = 0;                   // the page being read when it stopped (1-based)
    QString detail;                       // a more precise reason than the status (the saver's)
    QStringList savedPaths;               // every page saved, in order
    int pagesAdded = 0;                   // of those, the ones the project took
    QString addRefusal;                   // why the project refused a page (its field limit)

    bool ok() const { return status == ScanStatus::Good && addRefusal.isEmpty(); }
    // The operator's message: what stopped the run, which page was lost and what was
    // kept. Empty after a normal run.
    QString message() const;
};

// One press of the scan button: pages are read from an open device until a flatbed's
// single page is done or a feeder is empty, each page saved under the next name
// (atomically: the page being read when a fault or «Отмена» comes leaves no file) and
// handed to `addFieldFile` on the thread that owns the job. The reading and saving run
// on a worker thread after start(), or in the caller's thread with run().
class ScanJob : public QObject {
    Q_OBJECT
public:
    using AddFieldFile = std::function<Outcome(const QString &path)>;

    struct Request {
        bool feeder = false;        // pages until the feeder is empty; otherwise one page
        ScanNaming naming;
        qint64 maxPagePixels = PageAssembler::DefaultMaxPixels;
    };

    ScanJob(std::unique_ptr<ScannerSession> session, Request request, AddFieldFile addFieldFile,
            QObject *parent = nullptr);
    // Waits for the worker thread (after cancelling it) when the run is not over.
    ~ScanJob() override;

    void start();
    void run();
    // Thread-safe: the page being read is abandoned and no further page is started.
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }

    // After finished(): the naming with its counter moved past the pages saved.
    const ScanNaming &naming() const { return m_naming; }
    const ScanSummary &summary() const { return m_summary; }

signals:
    void pageStarted(int page);
    // Lines of the page read so far; `total` is -1 while the device does not say.
    void linesRead(int page, int lines, int total);
    void pageAdded(const QString &path);
    void finished();

    // Internal: from the worker to the owning thread.
    void pageSaved(const QString &path);
    void workDone();

private:
    void work();
    // `pageBegan` tells a page that was started (and lost) from a feeder found empty.
    ScanStatus readPage(int page, QImage &image, bool &pageBegan);
    void addSavedPage(const QString &path);
    void onWorkDone();

    std::unique_ptr<ScannerSession> m_session;
    Request m_request;
    AddFieldFile m_addFieldFile;
    ScanNaming m_naming;
    ScanSummary m_summary;
    ScanSummary m_workerSummary;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
};

} // namespace gradix
