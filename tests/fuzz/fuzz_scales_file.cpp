// Magnification scales ("data.mst"): what loads must save, load again and encode to the
// same bytes.
#include "fuzz_support.h"
#include "measure/magnification_scales.h"

#include <memory>

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &bytes : fuzz::Variants(data, size, MagnificationScaleTable::FileSize)) {
        auto table = std::make_unique<MagnificationScaleTable>();
        if (!table->Load(fuzz::WriteScratch("fuzz.mst", bytes))) continue;
        const QString saved = fuzz::ScratchPath("saved.mst");
        fuzz::Require(bool(table->Save(saved)), "what loads saves");
        auto again = std::make_unique<MagnificationScaleTable>();
        fuzz::Require(bool(again->Load(saved)), "what is saved loads");
        fuzz::Require(again->ToBytes() == table->ToBytes(), "and reloads equal");
    }
    return 0;
}
