#pragma once
#include "tool_output.h"
#include <QString>

namespace gradix::tool {

// Seeds a working folder for a first look at the workstation: the five sub-folders, the
// standard "Демо" with two scales of synthetic grain-structure references, five field
// pictures in "Image" and a matching magnification scale, selected, in "Data/data.mst".
// Everything is drawn from fixed seeds, so every run gives the same files. A folder that
// already holds the standard is left as it is.
CommandResult MakeDemoFolder(const QString &folder);

} // namespace gradix::tool
