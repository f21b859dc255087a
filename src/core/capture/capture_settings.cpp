#include "capture/capture_settings.h"

#include "formats/atomic_file.h"
#include "formats/byte_cursor.h"

#include <QFileInfo>

namespace gradix {
namespace {

// "Config/Capture.cfg" layout; reserved bytes are written as zero.
constexpr int DeviceOffset = 0;
constexpr int SizeOffset = 4;
constexpr int InputOffset = 8;
constexpr int StandardOffset = 12;
constexpr int PreviewOffset = 16;
constexpr int SaveOffset = 20;
constexpr int AutoNumberOffset = 24;
constexpr int MarkShownOffset = 25;
constexpr int MarkStepOffset = 28;
constexpr int CropOnOffset = 32;
constexpr int CropWidthOffset = 36;
static_assert(CropWidthOffset + 4 == CaptureSettings::FileSize, "the capture settings are 40 bytes");

// The scale lists hold "100", "50", "25", "10".
constexpr int ScaleItems = 4;
constexpr int MinMarkStep = 1, MaxMarkStep = 10;
constexpr int MinCropWidth = 1, MaxCropWidth = 30;

// "Config/Capture.stp": the two mirror flags lead a block that is otherwise reserved.
constexpr int FlipVerticalOffset = 0;
constexpr int FlipHorizontalOffset = 1;

Outcome damaged(const QString &path, const QString &fault)
{
    return Outcome::failure(QStringLiteral("Файл настроек съёмки %1 повреждён: %2").arg(quotedFileName(path), fault));
}

QString outOfRange(const QString &what, int value, int low, int high)
{
    return QStringLiteral("%1 %2 вне допустимых пределов %3..%4.").arg(what).arg(value).arg(low).arg(high);
}

} // namespace

QByteArray CaptureSettings::ToBytes() const
{
    ByteWriter w(FileSize);
    w.i32(DeviceOffset, DeviceIndex);
    w.i32(SizeOffset, SizeIndex);
    w.i32(InputOffset, InputIndex);
    w.i32(StandardOffset, StandardIndex);
    w.i32(PreviewOffset, PreviewIndex);
    w.i32(SaveOffset, SaveIndex);
    w.u8(AutoNumberOffset, AutoNumber ? 1 : 0);
    w.u8(MarkShownOffset, MarkShown ? 1 : 0);
    w.i32(MarkStepOffset, MarkStep);
    w.u8(CropOnOffset, CropOn ? 1 : 0);
    w.i32(CropWidthOffset, CropWidth);
    return w.data();
}

Outcome CaptureSettings::Load(const QString &path, bool *missing)
{
    if (missing) *missing = false;
    if (!QFileInfo::exists(path)) {
        if (missing) *missing = true;
        *this = CaptureSettings();
        return Outcome::success();
    }
    QByteArray bytes;
    if (Outcome read = readFileBounded(path, FileSize, FileSize, bytes); !read) return read;

    ByteReader r(bytes);
    CaptureSettings s;
    s.DeviceIndex = r.i32(DeviceOffset);
    s.SizeIndex = r.i32(SizeOffset);
    s.InputIndex = r.i32(InputOffset);
    s.StandardIndex = r.i32(StandardOffset);
    s.PreviewIndex = r.i32(PreviewOffset);
    s.SaveIndex = r.i32(SaveOffset);
    s.AutoNumber = r.u8(AutoNumberOffset) != 0;
    s.MarkShown = r.u8(MarkShownOffset) != 0;
    s.MarkStep = r.i32(MarkStepOffset);
    s.CropOn = r.u8(CropOnOffset) != 0;
    s.CropWidth = r.i32(CropWidthOffset);

    // Device, size, input and standard select entries of lists that are filled only when
    // a device is open; the caller checks them against those lists. Here they need only
    // be indexes at all.
    const struct { const char *what; int32_t value; } deviceIndexes[] = {
        {"Номер устройства", s.DeviceIndex}, {"Номер размера кадра", s.SizeIndex},
        {"Номер входа", s.InputIndex}, {"Номер стандарта ТВ сигнала", s.StandardIndex},
    };
    for (const auto &d : deviceIndexes)
        if (d.value < 0) return damaged(path, QStringLiteral("%1 %2 отрицателен.").arg(QString::fromUtf8(d.what)).arg(d.value));
    if (s.PreviewIndex < 0 || s.PreviewIndex >= ScaleItems)
        return damaged(path, outOfRange(QStringLiteral("Номер масштаба просмотра"), s.PreviewIndex, 0, ScaleItems - 1));
    if (s.SaveIndex < 0 || s.SaveIndex >= ScaleItems)
        return damaged(path, outOfRange(QStringLiteral("Номер масштаба сохранения"), s.SaveIndex, 0, ScaleItems - 1));
    if (s.MarkStep < MinMarkStep || s.MarkStep > MaxMarkStep)
        return damaged(path, outOfRange(QStringLiteral("Диаметр метки"), s.MarkStep, MinMarkStep, MaxMarkStep));
    if (s.CropWidth < MinCropWidth || s.CropWidth > MaxCropWidth)
        return damaged(path, outOfRange(QStringLiteral("Ширина обрезки"), s.CropWidth, MinCropWidth, MaxCropWidth));
    *this = s;
    return Outcome::success();
}

Outcome CaptureSettings::Save(const QString &path) const
{
    return writeFileAtomically(path, ToBytes());
}

QByteArray CameraSettings::ToBytes() const
{
    // Everything but the two flags is reserved and written as zero (the reserved text at
    // offset 264 is then an empty terminated text).
    ByteWriter w(FileSize);
    w.u8(FlipVerticalOffset, FlipVertical ? 1 : 0);
    w.u8(FlipHorizontalOffset, FlipHorizontal ? 1 : 0);
    return w.data();
}

Outcome CameraSettings::Load(const QString &path, bool *missing)
{
    if (missing) *missing = false;
    if (!QFileInfo::exists(path)) {
        if (missing) *missing = true;
        *this = CameraSettings();
        return Outcome::success();
    }
    QByteArray bytes;
    if (Outcome read = readFileBounded(path, FileSize, FileSize, bytes); !read) return read;
    ByteReader r(bytes);
    FlipVertical = r.u8(FlipVerticalOffset) != 0;
    FlipHorizontal = r.u8(FlipHorizontalOffset) != 0;
    return Outcome::success();
}

Outcome CameraSettings::Save(const QString &path) const
{
    return writeFileAtomically(path, ToBytes());
}

} // namespace gradix
