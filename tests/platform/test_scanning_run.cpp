// A scanning run (ScanJob) against SANE's `test` backend: pages read, saved under their
// numbered names and handed to the project; every fault stops the run with the pages
// saved before it kept and the page being read leaving no file.
#include "sane_scanner.h"
#include "sane_test_config.h"
#include "settled_sane_session.h"
#include "formats/image_io.h"
#include "scan/scan_job.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

using Conf = QMap<QByteArray, QByteArray>;

namespace {

const QString Feeder = QStringLiteral("Automatic Document Feeder");
const QString Flatbed = QStringLiteral("Flatbed");

// Hidden files are listed too, so a temporary file left behind would break the comparisons.
// Sorting by name gives a fixed order to compare with.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Most functions call run() directly, which reads all pages on the calling thread and returns when
// the run is over, so the summary can be checked on the next line. One function uses start() and a
// worker.
class TestScanningRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_config.isValid()); }

    void init()
    {
        m_images = std::make_unique<QTemporaryDir>();
        QVERIFY(m_images->isValid());
        QVERIFY(m_config.write({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}}));
        // Made after the configuration has been written. Functions that write another
        // configuration make a new backend for the same reason.
        m_backend = std::make_unique<SaneBackend>();
        m_added.clear();
    }
    // The jobs, which own their sessions, are local to the test functions and so gone before the
    // backend is released.
    void cleanup() { m_backend.reset(); }

    void feederGivesItsPagesThenRunsDry()
    {
        ScanJob job(open(Feeder), request(true), addField());
        QSignalSpy started(&job, &ScanJob::pageStarted);
        job.run();
        QVERIFY2(job.summary().ok(), qPrintable(job.summary().message()));
        // Running out of pages after the tenth is the normal end of a feeder run: the summary is
        // ok and there is no text to show.
        QCOMPARE(job.summary().message(), QString());
        QStringList expected;
        for (int i = 0; i < 10; ++i) expected << QStringLiteral("NewImage%1.jpg").arg(i);
        QCOMPARE(filesIn(m_images->path()), expected);
        QCOMPARE(m_added.size(), 10);
        QCOMPARE(m_added.last(), m_images->filePath(QStringLiteral("NewImage9.jpg")));
        QCOMPARE(job.summary().pagesAdded, 10);
        QCOMPARE(job.naming().ScanCounter, 10);
        QCOMPARE(started.size(), 11); // the eleventh start finds the feeder empty
        const QImage page = LoadImageFile(m_added.first());
        // The default area of 80 × 100 mm at 50 dpi is 157.48 × 196.85 pixels, cut to whole ones.
        QCOMPARE(page.size(), QSize(157, 196));
    }

    void flatbedGivesOnePageAPress()
    {
        ScanNaming naming = request(false).naming;
        // A press is a job of its own with a newly opened session. Only the naming is carried
        // over: copied into the request and taken back from the job when it has finished.
        for (int press = 0; press < 2; ++press) {
            ScanJob job(open(Flatbed), {false, naming, PageAssembler::DefaultMaxPixels}, addField());
            job.run();
            QVERIFY(job.summary().ok());
            naming = job.naming();
        }
        QCOMPARE(filesIn(m_images->path()), (QStringList{QStringLiteral("NewImage0.jpg"), QStringLiteral("NewImage1.jpg")}));
        QCOMPARE(m_added.size(), 2);
        QCOMPARE(naming.ScanCounter, 2);
    }

    void savedAsBitmapsAfterSaveAs()
    {
        ScanNaming naming = request(false).naming;
        // The filter chosen in the dialog decides the format, whatever extension was typed.
        naming.SaveAs(m_images->filePath(QStringLiteral("probe.jpg")), 1);
        for (int press = 0; press < 2; ++press) {
            ScanJob job(open(Flatbed), {false, naming, PageAssembler::DefaultMaxPixels}, addField());
            job.run();
            naming = job.naming();
        }
        QCOMPARE(filesIn(m_images->path()), (QStringList{QStringLiteral("probe0.bmp"), QStringLiteral("probe1.bmp")}));
        const QImage page = LoadImageFile(m_images->filePath(QStringLiteral("probe1.bmp")));
        QCOMPARE(page.size(), QSize(157, 196));
    }

    void withoutNumberingTheBasePathIsWrittenAgain()
    {
        ScanNaming naming = request(false).naming;
        // Without numbers NextPath() has one name to give, so the second press overwrites the
        // first.
        naming.AutoNum = false;
        for (int press = 0; press < 2; ++press) {
            ScanJob job(open(Flatbed), {false, naming, PageAssembler::DefaultMaxPixels}, addField());
            job.run();
            naming = job.naming();
        }
        const QString base = m_images->filePath(QStringLiteral("NewImage.jpg"));
        QCOMPARE(filesIn(m_images->path()), QStringList{QStringLiteral("NewImage.jpg")});
        // The same path is handed to the project twice, although there is one file.
        QCOMPARE(m_added, (QStringList{base, base}));
        // The counter goes on counting pages even while the names do not use it.
        QCOMPARE(naming.ScanCounter, 2);
    }

    void namesOfExistingFilesAreSkipped()
    {
        // The contents are not a picture; that a file of the name exists is enough for the number
        // to be skipped.
        for (const char *name : {"NewImage0.jpg", "NewImage1.jpg"}) {
            QFile file(m_images->filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("an earlier run");
        }
        ScanJob job(open(Flatbed), request(false), addField());
        job.run();
        QCOMPARE(m_added, QStringList{m_images->filePath(QStringLiteral("NewImage2.jpg"))});
        // Numbers 0 and 1 are passed over and 2 is used, so the next page would start from 3.
        QCOMPARE(job.naming().ScanCounter, 3);
        QFile kept(m_images->filePath(QStringLiteral("NewImage1.jpg")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier run"));
    }

    void faultsMidFeedKeepTheSavedPages_data()
    {
        // `fault` is the status name that the session is told to fail with, `status` what the run
        // must report, and `words` a piece of the message that only needs to be contained in it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<ScanStatus>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("jam") << "SANE_STATUS_JAMMED" << ScanStatus::Jammed << "замялась бумага";
        QTest::newRow("cover open") << "SANE_STATUS_COVER_OPEN" << ScanStatus::CoverOpen << "Крышка сканера открыта";
        // On page 3 this is expected as a fault with a message, unlike the end of the feeder's ten
        // pages, which leaves the summary ok.
        QTest::newRow("out of paper") << "SANE_STATUS_NO_DOCS" << ScanStatus::NoDocuments << "нет документа";
        QTest::newRow("I/O error") << "SANE_STATUS_IO_ERROR" << ScanStatus::IoError << "обмена данными";
        QTest::newRow("busy") << "SANE_STATUS_DEVICE_BUSY" << ScanStatus::Busy << "занят";
        QTest::newRow("access denied") << "SANE_STATUS_ACCESS_DENIED" << ScanStatus::AccessDenied << "Нет доступа";
        QTest::newRow("device memory") << "SANE_STATUS_NO_MEM" << ScanStatus::NoMemory << "не хватило памяти";
    }
    void faultsMidFeedKeepTheSavedPages()
    {
        QFETCH(QString, fault);
        QFETCH(ScanStatus, status);
        QFETCH(QString, words);
        // openSettled() and not open(), because failFromPage() is called on the concrete session
        // type.
        auto session = openSettled(Feeder);
        // Pages are counted from 1 and files from 0: pages 1 and 2 become NewImage0 and NewImage1,
        // and page 3 fails. This has to be set before the session is moved into the job.
        session->failFromPage(3, fault);
        ScanJob job(std::move(session), request(true), addField());
        job.run();
        const ScanSummary &summary = job.summary();
        QCOMPARE(summary.status, status);
        QCOMPARE(summary.failedPage, 3);
        QCOMPARE(filesIn(m_images->path()), (QStringList{QStringLiteral("NewImage0.jpg"), QStringLiteral("NewImage1.jpg")}));
        QCOMPARE(m_added.size(), 2);
        QVERIFY2(summary.message().contains(words), qPrintable(summary.message()));
        QVERIFY2(summary.message().contains(QStringLiteral("странице 3")), qPrintable(summary.message()));
        QVERIFY2(summary.message().contains(QStringLiteral("страницы (2) сохранены")), qPrintable(summary.message()));
    }

    // A jam on the first page: nothing saved, nothing added.
    void jamOnTheFirstPage()
    {
        auto session = openSettled(Flatbed);
        session->failFromPage(1, QStringLiteral("SANE_STATUS_JAMMED"));
        ScanJob job(std::move(session), request(false), addField());
        job.run();
        QCOMPARE(job.summary().status, ScanStatus::Jammed);
        QVERIFY(filesIn(m_images->path()).isEmpty());
        QVERIFY(m_added.isEmpty());
        // A page that was not saved uses up no number.
        QCOMPARE(job.naming().ScanCounter, 0);
    }

    void cancelMidPage()
    {
        // Small reads of a larger page, so that it is still being read when «Отмена» comes.
        QVERIFY(m_config.write({{"mode", "Color"}, {"read-limit", "true"}, {"read-limit-size", "4096"}, {"resolution", "150.0"}}));
        m_backend = std::make_unique<SaneBackend>();
        ScanJob job(open(Feeder), request(true), addField());
        int cancelledAt = 0;
        // run() works on this thread, so the slot is called directly from within it, between
        // reads. The condition picks a moment strictly inside page 2, and the check for 0 makes
        // the cancel happen once.
        connect(&job, &ScanJob::linesRead, &job, [&](int page, int lines, int total) {
            if (page == 2 && lines > 0 && lines < total && cancelledAt == 0) {
                cancelledAt = lines;
                job.cancel();
            }
        });
        job.run();
        // Proves that the cancel really came in the middle of a page; otherwise the checks below
        // would say nothing about it.
        QVERIFY(cancelledAt > 0);
        QCOMPARE(job.summary().status, ScanStatus::Cancelled);
        QCOMPARE(job.summary().failedPage, 2);
        QCOMPARE(filesIn(m_images->path()), QStringList{QStringLiteral("NewImage0.jpg")});
        QCOMPARE(m_added.size(), 1);
        QVERIFY(job.summary().message().contains(QStringLiteral("отменено")));
    }

    void pageTooLargeIsRefused()
    {
        ScanJob::Request r = request(false);
        // The budget is 15,700 pixels and the page has 157 × 196 = 30,772.
        r.maxPagePixels = 157 * 100; // a memory budget the 157 × 196 page exceeds
        ScanJob job(open(Flatbed), r, addField());
        job.run();
        QCOMPARE(job.summary().status, ScanStatus::TooLarge);
        QVERIFY(job.summary().message().contains(QStringLiteral("слишком велика")));
        QVERIFY(filesIn(m_images->path()).isEmpty());
    }

    // A page beyond the limits of any picture (a huge bed at a high resolution) is refused
    // from its parameters, before memory is taken.
    void pageBeyondPictureLimitsIsRefused()
    {
        // 700 mm at 1200 dpi: 33,070 pixels a line, beyond the 30,000 of any picture.
        QVERIFY(m_config.write({{"mode", "Color"}, {"geometry_max", "700.0"}, {"br_x", "700.0"}, {"br_y", "10.0"}, {"resolution", "1200.0"}}));
        m_backend = std::make_unique<SaneBackend>();
        // The request carries the default pixel budget. The 10 mm of height are only about 472
        // lines at 1200 dpi, so it is the width that is out of range.
        ScanJob job(open(Flatbed), request(false), addField());
        job.run();
        QCOMPARE(job.summary().status, ScanStatus::TooLarge);
        QVERIFY(filesIn(m_images->path()).isEmpty());
    }

    void runsOnAWorkerAndAddsOnTheOwnersThread()
    {
        QThread *owner = QThread::currentThread();
        QList<QThread *> addedOn;
        // The lists are filled without a lock, which holds only because the job calls this on the
        // owner's thread, as checked below.
        ScanJob job(open(Feeder), request(true), [&](const QString &path) {
            addedOn << QThread::currentThread();
            m_added << path;
            return Outcome::success();
        });
        QSignalSpy finished(&job, &ScanJob::finished);
        QSignalSpy progress(&job, &ScanJob::linesRead);
        job.start();
        QVERIFY(job.isRunning());
        // wait() runs the owner's event loop. The worker's calls to add a page are carried out
        // there, so blocking this thread without an event loop would keep the pages from being
        // added.
        QVERIFY(finished.wait(20000));
        QVERIFY(!job.isRunning());
        QCOMPARE(m_added.size(), 10);
        // Ten entries, all of them the owner: no page was added from the worker.
        QCOMPARE(addedOn, QList<QThread *>(10, owner));
        QVERIFY(job.summary().ok());
        QVERIFY(!progress.isEmpty());
        // Argument 1 is the number of lines read so far; the last report covers the full height of
        // 196.
        QCOMPARE(progress.last().at(1).toInt(), 196);
    }

    // The project's field limit: the page is saved, not added, and the operator is told.
    void refusedByTheProject()
    {
        ScanJob job(open(Flatbed), request(false), [](const QString &) {
            return Outcome::failure(QStringLiteral("В проекте уже 1000 изображений."));
        });
        job.run();
        // Saving comes before the project is asked, so a refusal leaves the file in place.
        QCOMPARE(filesIn(m_images->path()), QStringList{QStringLiteral("NewImage0.jpg")});
        QCOMPARE(job.summary().pagesAdded, 0);
        QVERIFY(!job.summary().ok());
        // The project's own words reach the operator unchanged, with no page number or scanner
        // text around them.
        QCOMPARE(job.summary().message(), QStringLiteral("В проекте уже 1000 изображений."));
    }

private:
    // Returns the concrete type for the tests that plan a fault. QVERIFY cannot be used in a
    // function that returns a value, so a device that does not open ends the program through
    // qFatal().
    std::unique_ptr<SettledSaneSession> openSettled(const QString &source)
    {
        auto session = OpenSettled(*m_backend, QStringLiteral("test:0"));
        if (!session) qFatal("the test device does not open");
        // Only the source is filled in; the pages still come out in the size that the written
        // configuration gives.
        ScanOptions options;
        options.source = source;
        if (session->apply(options) != ScanStatus::Good) qFatal("the test device refuses its source");
        return session;
    }
    // The same session as the plain interface, which is what ScanJob takes ownership of.
    std::unique_ptr<ScannerSession> open(const QString &source) { return openSettled(source); }
    // `feeder` decides whether the run goes on to further pages or stops after one. The naming
    // starts fresh from NewImage.jpg, with the counter at 0.
    ScanJob::Request request(bool feeder) const
    {
        return {feeder, ScanNaming::ForBasePath(m_images->filePath(QStringLiteral("NewImage.jpg"))),
                PageAssembler::DefaultMaxPixels};
    }
    ScanJob::AddFieldFile addField()
    {
        // Captures the fixture, not a copy of the list, so the pages of several jobs in one
        // function add up in m_added.
        return [this](const QString &path) {
            m_added << path;
            return Outcome::success();
        };
    }

    SaneTestConfig m_config;
    std::unique_ptr<QTemporaryDir> m_images;
    std::unique_ptr<SaneBackend> m_backend;
    QStringList m_added;
};

// Runs without a GUI application: the job reports through signals and a summary, and no dialog is
// involved.
QTEST_GUILESS_MAIN(TestScanningRun)
#include "test_scanning_run.moc"
