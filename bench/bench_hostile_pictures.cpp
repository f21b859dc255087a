// Hostile pictures are refused at once: a 1,080-byte RLE8 bitmap claiming 15000 × 16000
// pixels, and a 7.7 MB .ims of that size whose last row is damaged. Each refusal is stated
// as a ratio to a limit measured in the same run: decoding a real RLE8 picture of about
// the same number of bytes (64 × 64), and for the .ims, copying its bytes once.
#include "formats/byte_cursor.h"
#include "formats/image_io.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) out.append(char(uint8_t(v)));
    return out;
}

QByteArray rle8Bitmap(int width, int height, const QByteArray &rle)
{
    constexpr int offset = 14 + 40 + 1024;
    gradix::ByteWriter w(offset);
    w.u8(0, 'B');
    w.u8(1, 'M');
    w.u32(2, uint32_t(offset + rle.size()));
    w.u32(10, offset);
    w.u32(14, 40);
    w.i32(18, width);
    w.i32(22, height);
    w.u16(26, 1);
    w.u16(28, 8);
    w.u32(30, 1);
    w.u32(46, 256);
    for (int i = 0; i < 256; ++i) w.u32(54 + 4 * i, uint32_t(i * 0x010101));
    return w.data() + rle;
}

// 64 × 64: each row a run of 40 and a run of 24, then the end of the row.
QByteArray realRle8()
{
    QByteArray rle;
    for (int y = 0; y < 64; ++y) rle += bytes({40, y, 24, 255 - y, 0, 0});
    return rle8Bitmap(64, 64, rle + bytes({0, 1}));
}

// One row of `width` grey pixels packed as runs of 63 and a shorter last one.
QByteArray packedRow(int width)
{
    QByteArray row;
    for (int left = width; left > 0; left -= 63) row += bytes({192 + std::min(left, 63), 100});
    return bytes({int(row.size() & 0xFF), int(row.size() >> 8)}) + row;
}

// Every row whole but the last, which decodes one pixel short: the whole file is walked.
QByteArray damagedIms()
{
    const QByteArray packed = packedRow(15000);
    gradix::ByteWriter header(24);
    header.u16(18, 15000);
    header.u16(20, 16000);
    QByteArray file = header.data();
    file.reserve(24 + packed.size() * 16000);
    for (int y = 0; y < 15999; ++y) file += packed;
    return file + packedRow(14999);
}

using Clock = std::chrono::steady_clock;

void report(benchmark::State &state, Clock::duration limit, Clock::duration refusal)
{
    const double n = double(state.iterations());
    state.counters["limit_us"] = std::chrono::duration<double, std::micro>(limit).count() / n;
    state.counters["refusal_us"] = std::chrono::duration<double, std::micro>(refusal).count() / n;
    state.counters["ratio"] = double(refusal.count()) / double(limit.count());
}

void BM_RleBombOverRealPicture(benchmark::State &state)
{
    const QByteArray bomb = rle8Bitmap(15000, 16000, bytes({0, 1}));
    const QByteArray real = realRle8();
    Clock::duration limit{}, refusal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QImage image = gradix::DecodeBmp(real);
        benchmark::DoNotOptimize(image.constBits());
        const auto t1 = Clock::now();
        QImage refused = gradix::DecodeBmp(bomb);
        benchmark::DoNotOptimize(refused.isNull());
        const auto t2 = Clock::now();
        if (image.isNull() || !refused.isNull()) state.SkipWithError("the real picture must load and the bomb not");
        limit += t1 - t0;
        refusal += t2 - t1;
    }
    report(state, limit, refusal);
}

void BM_DamagedImsOverCopy(benchmark::State &state)
{
    const QByteArray file = damagedIms();
    QByteArray copy(file.size(), '\0');
    Clock::duration limit{}, refusal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(copy.data(), file.constData(), size_t(file.size()));
        benchmark::DoNotOptimize(copy.data());
        const auto t1 = Clock::now();
        QImage refused = gradix::DecodeIms(file);
        benchmark::DoNotOptimize(refused.isNull());
        const auto t2 = Clock::now();
        if (!refused.isNull()) state.SkipWithError("the damaged .ims must be refused");
        limit += t1 - t0;
        refusal += t2 - t1;
    }
    report(state, limit, refusal);
}

} // namespace

BENCHMARK(BM_RleBombOverRealPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DamagedImsOverCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
