#pragma once
#include <QStringList>

namespace gradix {

// The display zoom list: "x(1/8)" .. "x(2/1)", item 3 ("x(1/1)") chosen at start.
constexpr int ZoomItemCount = 7;
constexpr int DefaultZoomItem = 3;
QStringList ZoomItemTexts();
// The zoom factor an item sets; any other index keeps `current`.
float ZoomFactorForItem(int index, float current);

} // namespace gradix
