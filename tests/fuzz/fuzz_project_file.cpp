// Project files: what loads must save, load again and save to the same bytes.
#include "fuzz_support.h"
#include "project/field_container.h"

#include <memory>

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &bytes : fuzz::Variants(data, size, FieldContainer::FileSize)) {
        auto fields = std::make_unique<FieldContainer>();
        if (!fields->LoadFromFile(fuzz::WriteScratch("fuzz.gwb", bytes))) continue;
        const QString saved = fuzz::ScratchPath("saved.gwb");
        fuzz::Require(bool(fields->SaveToFile(saved)), "what loads saves");
        auto again = std::make_unique<FieldContainer>();
        fuzz::Require(bool(again->LoadFromFile(saved)), "what is saved loads");
        const QByteArray first = fuzz::ReadScratch(saved);
        const QString savedAgain = fuzz::ScratchPath("again.gwb");
        fuzz::Require(bool(again->SaveToFile(savedAgain)) && fuzz::ReadScratch(savedAgain) == first, "and reloads equal");
    }
    return 0;
}
