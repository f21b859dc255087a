#pragma once
#include "measure/length_unit.h"
#include <QSize>
#include <QString>
#include <optional>

namespace gradix {

// Sizes of the field view, the reference view and the reference strip's glyphs. Real
// quantities become pixel counts by truncation toward zero; products are formed in
// extended precision from the single-precision zoom and fit, as the views have always
// been sized.

// A scaled field picture above this many pixels is drawn at the field's own size.
constexpr long long MaxFieldViewPixels = 10'000'000;

struct FieldViewInput {
    int fieldWidth = 0;
    int fieldHeight = 0;
    bool hasMagnificationScale = false;
    double fieldLength = 0.0;     // metres per field pixel (the magnification scale)
    bool hasGradingScale = true;  // the loaded standard has a current grading scale
    double refLength = 0.0;       // metres per reference pixel (its calibration)
    LengthUnit refUnit = LengthUnit::Micrometre; // the unit of that calibration
    bool lineTool = false;        // the line tool shows the field without matching the reference
    float zoomFactor = 1.0f;
    float referenceFit = 1.0f;
    // «По размеру окна»: the whole field fitted into a view of this many pixels (the
    // scroll box's viewport without scroll bars), in place of the match to the reference
    // and the zoom. Empty while the zoom list is in effect.
    QSize fitInto;
    double divisionValue = 100.0; // the scale bar's division, in divisionUnit
    LengthUnit divisionUnit = LengthUnit::Micrometre;
    // For the operator's word on the view (DescribeScaleState) only:
    QString gradingScaleName;             // the current grading scale
    QString unusableMagnificationName;    // a chosen magnification scale with an unknown unit
    QString magnificationSetAsideName;    // a chosen one set aside for an oversized field
};

struct FieldView {
    long double ratio = 1.0L;     // field to reference length per pixel
    float fit = 1.0f;
    int width = 0;
    int height = 0;
    bool tooLarge = false;        // drawn at the field's own size instead
    bool fitted = false;          // fitted into FieldViewInput::fitInto
    long double scale = 1.0L;     // view pixels per field pixel as drawn
    float screenLength = 1.0f;    // what one view pixel represents (metres or field pixels)
    float barDivision = 100.0f;   // one division of the scale bar, in the same measure
    double fieldMicronsPerPixel = 0.0;
    // A magnification scale is chosen but the grading scale states no length (none, a
    // pixel size "in пикс", zero): the field is not matched to the reference.
    bool referenceWithoutLength = false;
};

// What one screen pixel of the field view and of the reference view stands for, in metres;
// none where that view states no length: the field without a magnification scale, drawn
// at its own size or with a length of zero or less; the reference without a grading scale
// calibrated in a unit of length.
struct ScreenPixelLengths {
    std::optional<double> field;
    std::optional<double> reference;
};
// `view` as for DescribeScaleState.
ScreenPixelLengths LengthsPerScreenPixel(const FieldViewInput &input, const FieldView &view);

// What one screen pixel of the field view and of the reference view stands for, and why
// the two do not match.
struct ScaleState {
    bool matched = false;                         // the field is drawn at the reference's length per screen pixel
    double fieldMetresPerScreenPixel = 0.0;       // 0 when the field states no length
    double referenceMetresPerScreenPixel = 0.0;   // 0 when the reference states no length
    QString reason;                               // Russian, one line; empty when matched
    // The operator chose a magnification scale and still the views do not match (the
    // field view's label says why); false for the ordinary states "no magnification
    // scale chosen" and "line tool".
    bool warning = false;
};
// `view` is ComputeFieldView of `input` (or, for an oversized field, the view drawn after
// its magnification scale was set aside).
ScaleState DescribeScaleState(const FieldViewInput &input, const FieldView &view);

// With a magnification scale the field is drawn at the length per screen pixel of the
// reference view: size × (field / reference length) × zoom × fit, or size × zoom × fit
// while the line tool is down; without one at size × zoom, and the scale bar counts field
// pixels. A scaled size above MaxFieldViewPixels gives the field's own size, and then the
// scale bar counts field pixels one to one (the caller drops the magnification scale).
// A missing grading scale, one calibrated "in пикс" (IsPhysicalUnit) or a reference
// length of zero or less does not rescale the field (ratio 1), and says so. Each side of a non-empty field is at least one pixel.
// With `fitInto` the field is drawn as large as fits it whole (enlarged or reduced, its
// proportions kept): its limiting side takes the view's size exactly, the other is
// truncated; the scale bar and screenLength follow that scale, and it is never too large.
FieldView ComputeFieldView(const FieldViewInput &input);

// Where a picture of `size` pixels sits along one axis of a scroll box with `clientSize`
// pixels: centred when it is smaller (offset, no scrolling), otherwise at offset 0,
// scrolled to its middle when `centre` is asked, else to the remembered position kept
// within the scrolling range.
struct AxisPlacement {
    int offset = 0;
    int scrollPosition = 0;
};
AxisPlacement CentreAxis(int clientSize, int size, bool centre, int rememberedPosition);

// The reference picture fitted into its panel less a 6-pixel margin in its limiting
// direction (`fit`, single precision), then zoomed. A panel smaller than the margin
// counts as one pixel, so the fit stays positive; an empty picture gives fit 1 and 0 × 0.
struct ReferenceView {
    float fit = 1.0f;
    int width = 0;
    int height = 0;
};
ReferenceView ComputeReferenceView(int panelWidth, int panelHeight, int referenceWidth,
                                   int referenceHeight, float zoomFactor);

// The glyph of a strip button: the longer side scaled to 70 (69 through the rounding of
// the single-precision factor), the other in proportion. 200 × 100 → 69 × 34,
// 640 × 480 → 70 × 52, 10 × 10 → 70 × 70. An empty picture gives 0 × 0.
QSize StripGlyphSize(int width, int height);

} // namespace gradix
