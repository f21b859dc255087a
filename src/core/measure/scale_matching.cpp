#include "measure/scale_matching.h"
#include "measure/magnification_scales.h"

namespace gradix {

int MatchMagnificationScaleItem(const MagnificationScaleTable &table, double pixelSize, LengthUnit unit, int currentItem)
{
    int item = currentItem;
    for (int c = 0; c < table.UsedCount(); ++c) {
        const MagnificationScale &scale = table.Scales[size_t(c)];
        if (scale.PixelSize == pixelSize && scale.Unit == unit)
            item = c + 1;
    }
    return item;
}

} // namespace gradix
