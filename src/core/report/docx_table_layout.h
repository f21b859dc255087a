#pragma once
#include "report/word_content.h"

#include <vector>

namespace gradix {

// Column widths of a written table, in twentieths of a point. Columns fitted to their
// content get the width of their widest cell text (estimated from character count and
// font size, as no font files are read here); a table fitted to the window stretches or
// shrinks these widths in proportion to fill the printable width; a fixed table shares
// the printable width equally.
std::vector<int> TableColumnWidths(const word::TableBlock &table, int printableWidth);

// Space a cell keeps left and right of its text, in twentieths of a point.
constexpr int kCellMarginTwips = 108;

} // namespace gradix
