/*
 * Runs one scan from an open session: reads a page, saves it, announces it, and goes on while a
 * feeder has more. work() does this on a worker thread or in the caller's, with readPage passing
 * device bytes to a PageAssembler. Saved pages and the end of the run reach the owning thread as
 * signals, handled by addSavedPage and onWorkDone. The worker fills m_workerSummary and the owner
 * m_summary; the two are merged once the work is over. The session is released then, so a job
 * serves one run.
 */
#include "scan/scan_job.h"

#include "formats/image_io.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <vector>

namespace gradix {

QString ScanSummary::message() const
{
    QStringList parts;
    if (status != ScanStatus::Good) {
        const QString reason = detail.isEmpty() ? ScanStatusText(status) : detail;
        // A cancel noticed between pages has no failed page and falls through to the plain reason.
        if (status == ScanStatus::Cancelled && failedPage > 0)
            parts << QStringLiteral("Сканирование отменено; страница %1 не сохранена.").arg(failedPage);
        else if (failedPage > 0)
            parts << QStringLiteral("Сканирование остановлено на странице %1: %2").arg(failedPage).arg(reason)
                  << QStringLiteral("Эта страница не сохранена.");
        else
            parts << reason;
        if (!savedPaths.isEmpty())
            parts << QStringLiteral("Уже отсканированные страницы (%1) сохранены и добавлены в проект.").arg(savedPaths.size());
    }
    if (!addRefusal.isEmpty())
        parts << addRefusal;
    return parts.join(QLatin1Char(' '));
}

ScanJob::ScanJob(std::unique_ptr<ScannerSession> session, Request request, AddFieldFile addFieldFile, QObject *parent)
    : QObject(parent), m_session(std::move(session)), m_request(std::move(request)),
      m_addFieldFile(std::move(addFieldFile)), m_naming(m_request.naming)
{
    // From the worker these are queued to the owning thread; in run() they are direct.
    connect(this, &ScanJob::pageSaved, this, &ScanJob::addSavedPage);
    // Queued calls arrive in the order they were emitted, so all saved pages are handled before
    // the end of the run. They need an event loop in the owning thread.
    connect(this, &ScanJob::workDone, this, &ScanJob::onWorkDone);
}

// A thread still set here means onWorkDone has not run. The flag is looked at between device
// reads, so the wait can last as long as one read. Queued signals not yet delivered are dropped
// with the object: their files stay on disk but are not handed to addFieldFile.
ScanJob::~ScanJob()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void ScanJob::start()
{
    if (m_running) return;
    m_running = true;
    m_thread = QThread::create([this] { work(); });
    m_thread->setObjectName(QStringLiteral("scan"));
    m_thread->start();
}

// Called on the owning thread, the handlers run directly, so finished() has been emitted by the
// time this returns.
void ScanJob::run()
{
    if (m_running) return;
    m_running = true;
    work();
}

void ScanJob::work()
{
    ScanSummary summary;
    for (int page = 1;; ++page) {
        if (m_cancel) {
            summary.status = ScanStatus::Cancelled;
            break;
        }
        emit pageStarted(page);
        QImage image;
        bool pageBegan = false;
        const ScanStatus read = readPage(page, image, pageBegan);
        // An empty feeder on page 1 is reported as a failure, and so is running out after a frame
        // has begun, because that page is lost.
        if (read == ScanStatus::NoDocuments && !pageBegan && page > 1) break; // the feeder is empty: the run is over
        if (read != ScanStatus::Good) {
            summary.status = read;
            summary.failedPage = page;
            break;
        }
        const QString path = m_naming.NextPath();
        const Outcome saved = SaveImageFile(image, path);
        if (!saved) {
            summary.status = ScanStatus::WriteFailed;
            summary.failedPage = page;
            summary.detail = saved.message();
            break;
        }
        // The counter moves only after a successful save, so a failed page does not use up a name.
        m_naming.PageSaved();
        summary.savedPaths << path;
        emit pageSaved(path);
        if (!m_request.feeder) break;
    }
    // Also done after a normal end, and a second time after a failed read, so the session must
    // accept repeated cancels.
    m_session->cancel();
    // Stored before the signal, because onWorkDone reads it.
    m_workerSummary = summary;
    emit workDone();
}

ScanStatus ScanJob::readPage(int page, QImage &image, bool &pageBegan)
{
    PageAssembler assembler(m_request.maxPagePixels);
    std::vector<unsigned char> buffer(256 * 1024);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    int linesBefore = 0; // lines of the earlier frames of a three-pass page

    auto fail = [this](ScanStatus status) {
        m_session->cancel();
        return status;
    };

    while (!assembler.complete()) {
        FrameParameters parameters;
        ScanStatus status = m_session->startFrame(parameters);
        if (status != ScanStatus::Good) return fail(status);
        // Set only once the device has delivered a frame; work() relies on this to recognise an
        // empty feeder.
        pageBegan = true;
        status = assembler.beginFrame(parameters);
        if (status != ScanStatus::Good) return fail(status);
        const bool threePass = parameters.format != FrameParameters::Format::Gray &&
                               parameters.format != FrameParameters::Format::Rgb;
        // Three passes of 1000 lines count as 3000, the second starting at 1000, so progress does
        // not jump back. The step is then 93 lines.
        const int total = parameters.lines < 0 ? -1 : (threePass ? 3 * parameters.lines : parameters.lines);
        emit linesRead(page, linesBefore, total);
        int reported = linesBefore;
        const int step = total > 0 ? std::max(1, total / 32) : 64;
        for (;;) {
            if (m_cancel) return fail(ScanStatus::Cancelled);
            int length = 0;
            status = m_session->read(buffer.data(), int(buffer.size()), length);
            if (status == ScanStatus::EndOfFrame) break;
            if (status != ScanStatus::Good) return fail(status);
            // Keeps add from reading past the buffer if the device reports a wrong length. Zero is
            // allowed and simply leads to another read.
            if (length < 0 || length > int(buffer.size())) return fail(ScanStatus::BadData);
            status = assembler.add(buffer.data(), length);
            if (status != ScanStatus::Good) return fail(status);
            // Progress about every 40 ms and every 1/32 of the page: often enough for the
            // dialog, seldom enough to cost nothing.
            const int lines = linesBefore + assembler.linesRead();
            if (lines != reported && (sinceProgress.elapsed() >= 40 || lines - reported >= step)) {
                emit linesRead(page, lines, total);
                reported = lines;
                sinceProgress.restart();
            }
        }
        status = assembler.endFrame();
        if (status != ScanStatus::Good) return fail(status);
        linesBefore += assembler.linesRead();
        // An open-ended frame has no total until it ends; the lines counted so far then serve as
        // one.
        emit linesRead(page, linesBefore, total < 0 ? linesBefore : total);
    }
    image = assembler.takeImage();
    return ScanStatus::Good;
}

// A refusal does not stop the scan: later pages are still offered, and only the first reason is
// kept.
void ScanJob::addSavedPage(const QString &path)
{
    if (!m_addFieldFile) return;
    const Outcome added = m_addFieldFile(path);
    if (added) {
        ++m_summary.pagesAdded;
        emit pageAdded(path);
    } else if (m_summary.addRefusal.isEmpty()) {
        m_summary.addRefusal = added.message();
    }
}

void ScanJob::onWorkDone()
{
    if (m_thread) {
        // The signal is sent from inside the thread, which must have finished before it can be
        // deleted.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_session.reset(); // the device is free again as soon as the run is over
    // addSavedPage has been writing to m_summary, so its results are set aside before the worker's
    // summary replaces it.
    const int added = m_summary.pagesAdded;
    const QString refusal = m_summary.addRefusal;
    m_summary = m_workerSummary;
    m_summary.pagesAdded = added;
    if (m_summary.addRefusal.isEmpty()) m_summary.addRefusal = refusal;
    // Cleared before finished(), so its receivers already see the job as idle.
    m_running = false;
    emit finished();
}

} // namespace gradix
