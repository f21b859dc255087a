// Capture settings ("Capture.cfg"): what loads must save and load again equal.
#include "capture/capture_settings.h"
#include "fuzz_support.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &bytes : fuzz::Variants(data, size, CaptureSettings::FileSize)) {
        CaptureSettings settings;
        if (!settings.Load(fuzz::WriteScratch("Capture.cfg", bytes))) continue;
        const QString saved = fuzz::ScratchPath("saved.cfg");
        fuzz::Require(bool(settings.Save(saved)), "what loads saves");
        CaptureSettings again;
        fuzz::Require(bool(again.Load(saved)) && again.ToBytes() == settings.ToBytes(), "and reloads equal");
    }
    return 0;
}
