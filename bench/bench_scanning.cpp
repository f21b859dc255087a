// A 10-page feeder run from SANE's `test` device at 300 dpi, A4, colour, each page saved
// as JPEG and added to a project, against the device's own reads of the same pages plus
// TurboJPEG encoding of them (budget: 1.2, our overhead near zero). The run goes on its
// worker thread while the UI thread turns its event loop; the longest the event loop
// waited is reported beside (the UI stays responsive).
#include "formats/image_codecs.h"
#include "sane_test_config.h"
#include "scan/scan_job.h"
#include "settled_sane_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <vector>

namespace {

using namespace gradix;

const QString Feeder = QStringLiteral("Automatic Document Feeder");

SaneTestConfig &device()
{
    static SaneTestConfig config;
    static const bool written = config.write({{"mode", "Color"}, {"test-picture", "\"Color pattern\""}, {"resolution", "300.0"},
                                              {"geometry_max", "300.0"}, {"br_x", "210.0"}, {"br_y", "297.0"}});
    Q_UNUSED(written)
    return config;
}

std::unique_ptr<ScannerSession> openFeeder(SettledSaneBackend &backend)
{
    ScanStatus status = ScanStatus::Failed;
    std::unique_ptr<ScannerSession> session = backend.open(QStringLiteral("test:0"), &status);
    if (!session) return nullptr;
    ScanOptions options;
    options.source = Feeder;
    session->apply(options);
    return session;
}

// The device's reads of every page, each page then encoded by TurboJPEG at quality 90.
double rawPagesMs(int &pages)
{
    SettledSaneBackend backend;
    std::unique_ptr<ScannerSession> session = openFeeder(backend);
    QElapsedTimer timer;
    timer.start();
    tjhandle tj = tjInitCompress();
    std::vector<unsigned char> page;
    pages = 0;
    for (;;) {
        FrameParameters p;
        if (session->startFrame(p) != ScanStatus::Good) break;
        page.resize(size_t(p.bytesPerLine) * size_t(p.lines));
        size_t at = 0;
        int length = 0;
        while (session->read(page.data() + at, int(std::min<size_t>(256 * 1024, page.size() - at)), length) == ScanStatus::Good)
            at += size_t(length);
        unsigned char *jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, page.data(), p.pixelsPerLine, p.bytesPerLine, p.lines, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
        tjFree(jpeg);
        ++pages;
    }
    session->cancel();
    tjDestroy(tj);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Our run: the worker reads, assembles, saves each page atomically; the UI thread adds it.
double scanRunMs(int &pages, double &longestWaitMs)
{
    SettledSaneBackend backend;
    std::unique_ptr<ScannerSession> session = openFeeder(backend);
    QTemporaryDir folder;
    ScanJob::Request request;
    request.feeder = true;
    request.naming = ScanNaming::ForBasePath(folder.filePath(QStringLiteral("NewImage.jpg")));
    pages = 0;
    ScanJob job(std::move(session), request, [&pages](const QString &) {
        ++pages;
        return Outcome::success();
    });
    QEventLoop loop;
    QObject::connect(&job, &ScanJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    longestWaitMs = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWaitMs = std::max(longestWaitMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    tick.start();
    job.start();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_FeederRunAgainstRawReads(benchmark::State &state)
{
    device();
    std::vector<double> ours, raw, waits;
    int pages = 0, rawPages = 0;
    for (auto _ : state) {
        double wait = 0;
        ours.push_back(scanRunMs(pages, wait));
        waits.push_back(wait);
        raw.push_back(rawPagesMs(rawPages));
    }
    if (pages != 10 || rawPages != 10) state.SkipWithError("the test device did not give 10 pages");
    const double ratio = median(ours) / median(raw);
    state.counters["pages"] = pages;
    state.counters["ours_ms"] = median(ours);
    state.counters["raw_plus_jpeg_ms"] = median(raw);
    state.counters["ratio"] = ratio;
    state.counters["limit"] = 1.2;
    state.counters["within"] = ratio <= 1.2 ? 1 : 0;
    state.counters["ui_longest_wait_ms"] = median(waits);
}
BENCHMARK(BM_FeederRunAgainstRawReads)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
