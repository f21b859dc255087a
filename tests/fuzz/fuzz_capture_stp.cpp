// Camera picture settings ("Capture.stp"): what loads must save and load again equal.
#include "capture/capture_settings.h"
#include "fuzz_support.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &bytes : fuzz::Variants(data, size, CameraSettings::FileSize)) {
        CameraSettings settings;
        if (!settings.Load(fuzz::WriteScratch("Capture.stp", bytes))) continue;
        const QString saved = fuzz::ScratchPath("saved.stp");
        fuzz::Require(bool(settings.Save(saved)), "what loads saves");
        CameraSettings again;
        fuzz::Require(bool(again.Load(saved)) && again.ToBytes() == settings.ToBytes(), "and reloads equal");
    }
    return 0;
}
