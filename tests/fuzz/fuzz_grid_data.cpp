// Scale-bar settings ("Grid.data"): any content loads (with defaults for what it cannot
// say), saves, and loads again equal.
#include "fuzz_support.h"
#include "measure/scale_bar_settings.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ScaleBarSettings settings;
    fuzz::Require(bool(settings.Load(fuzz::WriteScratch("Grid.data", bytes))), "any content loads");
    const QString saved = fuzz::ScratchPath("saved.data");
    fuzz::Require(bool(settings.Save(saved)), "what loads saves");
    ScaleBarSettings again;
    fuzz::Require(bool(again.Load(saved)) && again.ToBytes() == settings.ToBytes(), "and reloads equal");
    return 0;
}
