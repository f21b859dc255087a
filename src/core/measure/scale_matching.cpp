#include "measure/scale_matching.h"
#include "measure/magnification_scales.h"
#include <algorithm>

namespace gradix {

int MatchMagnificationScaleItem(const MagnificationScaleTable &table, double pixelSize, LengthUnit unit, int currentItem)
{
    int item = currentItem;
    const int count = std::clamp(table.Count, 0, MagnificationScaleTable::MaxScales);
    for (int c = 0; c < count; ++c) {
        const MagnificationScale &scale = table.Scales[size_t(c)];
        if (scale.PixelSize == pixelSize && scale.Unit == unit)
            item = c + 1;
    }
    return item;
}

} // namespace gradix
