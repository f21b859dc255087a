#pragma once

namespace gradix::word {

// Values of the word processor's published enumerations that the report uses; the
// object model of this folder takes and gives them as plain integers, as automation does.

// Selection.Collapse direction
constexpr int wdCollapseEnd = 0;
constexpr int wdCollapseStart = 1;

// Selection.EndKey unit and extension
constexpr int wdLine = 5;
constexpr int wdStory = 6;
constexpr int wdMove = 0;
constexpr int wdExtend = 1;

// ParagraphFormat.Alignment
constexpr int wdAlignParagraphLeft = 0;
constexpr int wdAlignParagraphCenter = 1;
constexpr int wdAlignParagraphRight = 2;
constexpr int wdAlignParagraphJustify = 3;

// ParagraphFormat.LineSpacingRule
constexpr int wdLineSpaceSingle = 0;
constexpr int wdLineSpace1pt5 = 1;
constexpr int wdLineSpaceDouble = 2;

// Borders.Item index
constexpr int wdBorderTop = -1;
constexpr int wdBorderLeft = -2;
constexpr int wdBorderBottom = -3;
constexpr int wdBorderRight = -4;
constexpr int wdBorderHorizontal = -5;
constexpr int wdBorderVertical = -6;

// Border.LineStyle
constexpr int wdLineStyleNone = 0;
constexpr int wdLineStyleSingle = 1;
constexpr int wdLineStyleDot = 2;
constexpr int wdLineStyleDashSmallGap = 3;
constexpr int wdLineStyleDashLargeGap = 4;
constexpr int wdLineStyleDashDot = 5;
constexpr int wdLineStyleDashDotDot = 6;
constexpr int wdLineStyleDouble = 7;
constexpr int wdLineStyleTriple = 8;
constexpr int wdLineStyleThinThickSmallGap = 9;
constexpr int wdLineStyleThickThinSmallGap = 10;

// Table.AutoFitBehavior
constexpr int wdAutoFitFixed = 0;
constexpr int wdAutoFitContent = 1;
constexpr int wdAutoFitWindow = 2;

// Colours are 0xBBGGRR; "automatic" is a value of its own.
constexpr int wdColorGray15 = 14277081; // red, green and blue 217 each
constexpr int wdColorAutomatic = -16777216;

} // namespace gradix::word
