#pragma once
#include "measure/length_unit.h"

namespace gradix {

struct MagnificationScaleTable;

// The item of the magnification list whose scale has exactly this pixel size and unit
// (item k = scale k − 1; the last match wins); `currentItem` when none matches.
int MatchMagnificationScaleItem(const MagnificationScaleTable &table, double pixelSize, LengthUnit unit, int currentItem);

} // namespace gradix
