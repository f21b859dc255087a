// Loading a 4000 × 3000 camera-sized JPEG through the workstation's loader, against raw
// libjpeg-turbo decoding of the same bytes into a ready buffer. The loader's budget is
// stated as the ratio LoadImageFile / raw decode, measured in the same run.
#include "formats/image_io.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;

// A picture with smooth shading and fine texture, so the JPEG is of a realistic size.
QImage specimenPicture()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const int grain = int(40 * std::sin(x * 0.21) * std::cos(y * 0.17));
            const int shade = (x + y) * 160 / (Width + Height);
            line[x] = qRgb(qBound(0, 60 + shade + grain, 255), qBound(0, 50 + shade + grain / 2, 255),
                           qBound(0, 90 + shade - grain, 255));
        }
    }
    return image;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("field.jpg"));
        if (!gradix::SaveImageFile(specimenPicture(), path)) std::abort();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        bytes = f.readAll();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

class RawDecoder {
public:
    RawDecoder() : m_handle(tjInitDecompress()), m_pixels(size_t(Width) * Height * 4) {}
    ~RawDecoder() { tjDestroy(m_handle); }
    void decode(const QByteArray &bytes)
    {
        if (tjDecompress2(m_handle, reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                          m_pixels.data(), Width, Width * 4, Height, TJPF_BGRX, 0) != 0)
            std::abort();
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    tjhandle m_handle;
    std::vector<unsigned char> m_pixels;
};

void BM_RawTurboJpegDecode(benchmark::State &state)
{
    Fixture &f = fixture();
    RawDecoder raw;
    for (auto _ : state) raw.decode(f.bytes);
    state.counters["jpeg_bytes"] = double(f.bytes.size());
}

void BM_LoadImageFile(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QImage image = gradix::LoadImageFile(f.path);
        if (image.width() != Width) std::abort();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Both in turn within each iteration, so a noisy machine slows both alike; the counter
// is the loader's time over the raw decode's.
void BM_LoadImageFileOverRaw(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Fixture &f = fixture();
    RawDecoder raw;
    Clock::duration rawTime{}, loadTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raw.decode(f.bytes);
        const auto t1 = Clock::now();
        QImage image = gradix::LoadImageFile(f.path);
        benchmark::DoNotOptimize(image.constBits());
        const auto t2 = Clock::now();
        rawTime += t1 - t0;
        loadTime += t2 - t1;
    }
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(rawTime).count() / double(state.iterations());
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(loadTime).count() / double(state.iterations());
    state.counters["ratio"] = double(loadTime.count()) / double(rawTime.count());
}

} // namespace

BENCHMARK(BM_RawTurboJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageFileOverRaw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
