#pragma once
#include "outcome.h"
#include "standards/standard_container.h"

namespace gradix::tool {

// A standard file as it is on disk, read without writing anything anywhere.
struct StandardReading {
    bool legacy = false;        // the file is in the old format (no magnification field)
    uint8_t writableByte = 0;   // the file's own Writable byte
};

// Loads a standard file of either format into `into`. The store converts a legacy file
// and saves the result when the standard is writable; to keep the user's folder as it
// is, the store reads a private copy whose Writable byte is cleared, so it writes nothing
// even there. `reading` tells the format and the Writable byte the file really holds.
Outcome ReadStandardWithoutWriting(const QString &path, StandardContainer &into, StandardReading &reading);

} // namespace gradix::tool
