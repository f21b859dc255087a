#pragma once
#include "measure/magnification_scales.h"
#include "measure/view_geometry.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

namespace gradix {

// What one screen pixel of each view stands for, and whether the two agree: the operator
// compares like with like only when the field and the reference are shown at one length
// per screen pixel.
struct ScreenScales {
    std::optional<double> fieldMetres;     // per screen pixel of the field view; none without a magnification scale
    std::optional<double> referenceMetres; // per screen pixel of the reference view; none without a calibration
    QString warning;                       // why they differ or cannot be compared; empty when they match
};

// `input` and `view` as the field view was drawn (ComputeFieldView). Two lengths within
// a part in a million of each other match: they come from single-precision factors.
ScreenScales CompareScreenScales(const FieldViewInput &input, const FieldView &view);

// A length per pixel in the unit that gives it between 0.1 and 1000: "0,52 мкм/пикс".
QString LengthPerPixelText(double metres);

// Where the cursor at `point` of a view `viewSize` pixels large is on the field of
// `fieldSize` pixels the view stretches over itself: "x 12, y 7 пикс", with the
// calibrated position after it when `scale` is in a unit of length ("· 6,0; 3,5 мкм").
// Empty when the point is off the field or the view is empty.
QString CursorPositionText(const QPoint &point, const QSize &viewSize, const QSize &fieldSize,
                           const std::optional<MagnificationScale> &scale);

} // namespace gradix
