#pragma once
#include "outcome.h"
#include <QString>
#include <cstdint>

namespace gradix {

// "Config/Capture.cfg": 40 bytes of the capture wizard's choices.
struct CaptureSettings {
    static constexpr qint64 FileSize = 40;

    int32_t DeviceIndex = 0;
    int32_t SizeIndex = 0;
    int32_t InputIndex = 0;
    int32_t StandardIndex = 0;
    int32_t PreviewIndex = 0; // 0 = 100 %, 1 = 50 %, 2 = 25 %, 3 = 10 %
    int32_t SaveIndex = 0;
    bool AutoNumber = true;
    bool MarkShown = false;
    int32_t MarkStep = 10;    // 1..10
    bool CropOn = false;
    int32_t CropWidth = 2;    // 1..30

    QByteArray ToBytes() const;
    // Missing file: defaults, `missing` set. A file of another size: refused, nothing changed.
    // List indexes are kept as stored (the wizard ignores those outside its lists); a
    // MarkStep outside 1..10 or a CropWidth outside 1..30 takes its default.
    Outcome Load(const QString &path, bool *missing = nullptr);
    Outcome Save(const QString &path) const;
};

// "Config/Capture.stp": 1,288 bytes, of which only the two mirror flags mean anything.
struct CameraSettings {
    static constexpr qint64 FileSize = 1288;

    bool FlipVertical = false;
    bool FlipHorizontal = false;

    QByteArray ToBytes() const;
    // Missing file: no mirroring, `missing` set. A file of another size: refused.
    Outcome Load(const QString &path, bool *missing = nullptr);
    Outcome Save(const QString &path) const;
};

} // namespace gradix
