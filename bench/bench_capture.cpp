// The capture budgets, each as a ratio measured in the same run:
// - the frame path of one 1920 × 1080 Motion-JPEG frame (decode, mirror, crop strip,
//   mark, reduction to the preview) against TurboJPEG's own decode of the same bytes, and
//   against the 33.3 ms between frames at 30 fps (budget: a quarter of it); libv4lconvert's
//   decode of the same frame is measured beside it, which is why Motion-JPEG goes through
//   TurboJPEG;
// - the preview at 1280 × 720 from the synthetic source: frames shown per second against
//   30, and the longest the user-interface thread was kept from its timer;
// - capturing a frame to a JPEG file and adding it to the project against encoding the
//   frame alone (budget: 2).
#include "bench_support.h"
#include "capture/frame_pipeline.h"
#include "capture/frame_saver.h"
#include "capture/synthetic_video_source.h"
#include "formats/image_codecs.h"
#include "v4l2/v4l2_frame_converter.h"
#include "workspace/workspace.h"
#include "workspace/workspace_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A 1920 × 1080 frame as a camera sends it: the synthetic grain picture as 4:2:2 JPEG.
const QByteArray &mjpegFrame()
{
    static const QByteArray bytes = [] {
        const QImage picture = gradix::SyntheticFrameMaker(QSize(1920, 1080)).Frame(17);
        tjhandle tj = tjInitCompress();
        unsigned char *jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, picture.constBits(), 1920, int(picture.bytesPerLine()), 1080, TJPF_BGRX, &jpeg, &size, TJSAMP_422, 85, 0);
        QByteArray out(reinterpret_cast<const char *>(jpeg), int(size));
        tjFree(jpeg);
        tjDestroy(tj);
        return out;
    }();
    return bytes;
}

gradix::PreviewOptions previewOptions()
{
    gradix::PreviewOptions o;
    o.PreviewPercent = 50;
    o.CropOn = true;
    o.CropWidth = 4;
    o.MarkShown = true;
    o.MarkStep = 10;
    o.MarkOutlineWidth = 2;
    return o;
}

void BM_FramePathOverTurboJpeg(benchmark::State &state)
{
    const QByteArray &jpeg = mjpegFrame();
    const auto *data = reinterpret_cast<const uint8_t *>(jpeg.constData());
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> pixels(size_t(1920) * 1080 * 4);
    gradix::FramePipeline pipeline;
    pipeline.SetOptions(previewOptions());
    Clock::duration raw{}, path{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (tjDecompress2(tj, data, jpeg.size(), pixels.data(), 1920, 1920 * 4, 1080, TJPF_BGRX, 0) != 0) std::abort();
        benchmark::DoNotOptimize(pixels.data());
        const auto t1 = Clock::now();
        // What the grabbing thread does with a buffer: copy it out, then the preview.
        pipeline.DeliverJpeg(QByteArray(jpeg.constData(), jpeg.size()), QSize(1920, 1080), false, true);
        const QImage preview = pipeline.LatestPreview();
        if (preview.width() != 960) std::abort();
        const auto t2 = Clock::now();
        raw += t1 - t0;
        path += t2 - t1;
    }
    tjDestroy(tj);
    const double n = double(state.iterations());
    state.counters["turbojpeg_ms"] = ms(raw) / n;
    state.counters["frame_path_ms"] = ms(path) / n;
    state.counters["path_over_decode"] = ms(path) / ms(raw);
    state.counters["path_over_interval"] = ms(path) / n / (1000.0 / 30.0); // budget 0.25
}

// The same at a preview of 100 %, where the whole frame must be decoded; mirrored in
// software (a camera without its own flip controls) as argument 0 says: 0 not, 1
// left-right, 2 both ways.
void BM_FullSizeFramePathOverTurboJpeg(benchmark::State &state)
{
    const bool mirrorVertical = state.range(0) == 2;
    const bool mirrorHorizontal = state.range(0) >= 1;
    const QByteArray &jpeg = mjpegFrame();
    const auto *data = reinterpret_cast<const uint8_t *>(jpeg.constData());
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> pixels(size_t(1920) * 1080 * 4);
    gradix::FramePipeline pipeline;
    gradix::PreviewOptions o = previewOptions();
    o.PreviewPercent = 100;
    pipeline.SetOptions(o);
    Clock::duration raw{}, path{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (tjDecompress2(tj, data, jpeg.size(), pixels.data(), 1920, 1920 * 4, 1080, TJPF_BGRX, 0) != 0) std::abort();
        benchmark::DoNotOptimize(pixels.data());
        const auto t1 = Clock::now();
        pipeline.DeliverJpeg(QByteArray(jpeg.constData(), jpeg.size()), QSize(1920, 1080), mirrorVertical, mirrorHorizontal);
        if (pipeline.LatestPreview().width() != 1920) std::abort();
        const auto t2 = Clock::now();
        raw += t1 - t0;
        path += t2 - t1;
    }
    tjDestroy(tj);
    const double n = double(state.iterations());
    state.counters["turbojpeg_ms"] = ms(raw) / n;
    state.counters["frame_path_ms"] = ms(path) / n;
    state.counters["path_over_decode"] = ms(path) / ms(raw);
    state.counters["path_over_interval"] = ms(path) / n / (1000.0 / 30.0);
}

// libv4lconvert's own Motion-JPEG decoding (to RGB24) against TurboJPEG to BGRX.
void BM_V4lconvertOverTurboJpeg(benchmark::State &state)
{
    const QByteArray &jpeg = mjpegFrame();
    auto *data = reinterpret_cast<unsigned char *>(const_cast<char *>(jpeg.constData()));
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> bgrx(size_t(1920) * 1080 * 4), rgb(size_t(1920) * 1080 * 3);
    static const libv4l_dev_ops ops = [] {
        libv4l_dev_ops o{};
        o.init = [](int) -> void * { return nullptr; };
        o.close = [](void *) {};
        o.ioctl = [](void *, int, unsigned long request, void *arg) -> int {
            if (request != VIDIOC_QUERYCAP) return -1;
            auto *cap = static_cast<v4l2_capability *>(arg);
            *cap = {};
            cap->capabilities = cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            return 0;
        };
        o.read = [](void *, int, void *, size_t) -> ssize_t { return -1; };
        o.write = [](void *, int, const void *, size_t) -> ssize_t { return -1; };
        return o;
    }();
    v4lconvert_data *convert = v4lconvert_create_with_dev_ops(-1, nullptr, &ops);
    if (!convert) {
        state.SkipWithError("libv4lconvert needs a device here");
        tjDestroy(tj);
        return;
    }
    v4l2_format src{};
    src.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    src.fmt.pix.width = 1920;
    src.fmt.pix.height = 1080;
    src.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
    src.fmt.pix.sizeimage = uint32_t(jpeg.size());
    v4l2_format dst = src;
    dst.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    dst.fmt.pix.bytesperline = 1920 * 3;
    dst.fmt.pix.sizeimage = uint32_t(rgb.size());
    Clock::duration turbo{}, v4l{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tjDecompress2(tj, data, jpeg.size(), bgrx.data(), 1920, 1920 * 4, 1080, TJPF_BGRX, TJFLAG_FASTDCT);
        const auto t1 = Clock::now();
        if (v4lconvert_convert(convert, &src, &dst, data, jpeg.size(), rgb.data(), int(rgb.size())) < 0) std::abort();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(bgrx.data());
        benchmark::DoNotOptimize(rgb.data());
        turbo += t1 - t0;
        v4l += t2 - t1;
    }
    v4lconvert_destroy(convert);
    tjDestroy(tj);
    state.counters["turbojpeg_bgrx_ms"] = ms(turbo) / double(state.iterations());
    state.counters["v4lconvert_rgb24_ms"] = ms(v4l) / double(state.iterations());
    state.counters["v4lconvert_over_turbojpeg"] = ms(v4l) / ms(turbo);
}

// Two seconds of preview as the wizard shows it: each FrameReady takes the newest
// preview; a 1 ms timer measures how long the user-interface thread was ever held up.
void BM_SyntheticPreview720p(benchmark::State &state)
{
    for (auto _ : state) {
        gradix::SyntheticVideoSource source;
        source.VideoDevices();
        if (!source.SetVideoDevice(0) || !source.SetVideoSize(2)) std::abort(); // 1280x720
        gradix::PreviewOptions o = previewOptions();
        o.PreviewPercent = 100;
        source.SetPreviewOptions(o);
        int shown = 0;
        QObject::connect(&source, &gradix::VideoSource::FrameReady, [&] {
            const QImage preview = source.LatestPreview();
            if (!preview.isNull()) ++shown;
        });
        QElapsedTimer gapClock;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, gapClock.nsecsElapsed());
            gapClock.restart();
        });
        if (!source.StartPreview()) std::abort();
        // Counting starts once the first frame is there (the texture is made first).
        QEventLoop loop;
        const QMetaObject::Connection firstFrame =
            QObject::connect(&source, &gradix::VideoSource::FrameReady, &loop, &QEventLoop::quit);
        loop.exec();
        // Otherwise the next frame would end the two seconds after one frame interval.
        QObject::disconnect(firstFrame);
        shown = 0;
        QElapsedTimer run;
        run.start();
        gapClock.start();
        tick.start();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = run.nsecsElapsed() / 1e9;
        source.StopPreview();
        state.counters["fps"] = shown / seconds;
        state.counters["fps_over_30"] = shown / seconds / 30.0;
        state.counters["longest_ui_gap_ms"] = longestGap / 1e6;
    }
}

// Saving a captured 1920 × 1080 frame as JPEG (quality 100) and adding it to the project
// (which writes the project file) against encoding the same frame alone.
void BM_CaptureAndAddOverEncode(benchmark::State &state)
{
    QTemporaryDir dir;
    const gradix::WorkspacePaths paths = gradix::WorkspacePaths::ForFolder(dir.path());
    gradix::CreateWorkingFolders(paths);
    gradix::bench::SilentPrompter prompter;
    auto workspace = std::make_unique<gradix::Workspace>(paths, prompter);
    const QImage frame = gradix::SyntheticFrameMaker(QSize(1920, 1080)).Frame(5);
    gradix::FrameSaver saver;
    saver.FramePath = paths.CaptureFramePath;
    const gradix::AddFieldFileFn add = [&workspace](const QString &p) { return workspace->AddFieldFile(p); };
    Clock::duration encode{}, capture{};
    QString saved;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QString error;
        const auto jpeg = gradix::imagecodec::encodeJpeg(frame, 100, &error);
        benchmark::DoNotOptimize(jpeg->constData());
        const auto t1 = Clock::now();
        if (!saver.SaveFrame(frame, gradix::FrameSaveOptions(), add, &saved)) std::abort();
        const auto t2 = Clock::now();
        encode += t1 - t0;
        capture += t2 - t1;
        state.PauseTiming();
        QFile::remove(saved);
        if (workspace->FieldCount() >= 900) workspace = std::make_unique<gradix::Workspace>(paths, prompter);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["encode_ms"] = ms(encode) / n;
    state.counters["capture_and_add_ms"] = ms(capture) / n;
    state.counters["capture_over_encode"] = ms(capture) / ms(encode); // budget 2
}

} // namespace

BENCHMARK(BM_FramePathOverTurboJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullSizeFramePathOverTurboJpeg)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_V4lconvertOverTurboJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SyntheticPreview720p)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CaptureAndAddOverEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
