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

constexpr int MinMarkStep = 1, MaxMarkStep = 10;
constexpr int MinCropWidth = 1, MaxCropWidth = 30;

// "Config/Capture.stp": the two mirror flags lead a block that is otherwise reserved.
constexpr int FlipVerticalOffset = 0;
constexpr int FlipHorizontalOffset = 1;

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
    // a device is open, and a scale index outside the four items selects none: the wizard
    // ignores such indexes when it applies them, so they are kept as stored. A spin value
    // outside its range takes the default.
    if (s.MarkStep < MinMarkStep || s.MarkStep > MaxMarkStep) s.MarkStep = CaptureSettings().MarkStep;
    if (s.CropWidth < MinCropWidth || s.CropWidth > MaxCropWidth) s.CropWidth = CaptureSettings().CropWidth;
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
