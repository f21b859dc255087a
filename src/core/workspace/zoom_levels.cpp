#include "workspace/zoom_levels.h"

namespace gradix {

namespace {
constexpr float kZoomFactors[ZoomItemCount] = {0.125f, 0.25f, 0.5f, 1.0f, 1.25f, 1.5f, 2.0f};
}

QStringList ZoomItemTexts()
{
    return {QStringLiteral("x(1/8)"), QStringLiteral("x(1/4)"), QStringLiteral("x(1/2)"), QStringLiteral("x(1/1)"),
            QStringLiteral("x(5/4)"), QStringLiteral("x(3/2)"), QStringLiteral("x(2/1)")};
}

float ZoomFactorForItem(int index, float current)
{
    if (index < 0 || index >= ZoomItemCount)
        return current;
    return kZoomFactors[index];
}

} // namespace gradix
