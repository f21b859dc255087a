#pragma once
#include "measure/length_unit.h"
#include <QPoint>
#include <QString>

namespace gradix {

// What a line drawn over the field view is measured with.
struct LineMeasurementInput {
    QPoint start;                 // in view pixels
    QPoint end;
    bool hasMagnificationScale = false;
    // The current grading scale of the loaded standard: its pixel size (narrowed to single
    // precision) and unit, and its calibration (metres per reference pixel once converted).
    bool hasGradingScale = true;
    float refPixelSize = 0.0f;
    LengthUnit refUnit = LengthUnit::Pixel;
    double refCalibrationValue = 1.0;
    LengthUnit refCalibrationUnit = LengthUnit::Pixel;
    // The current magnification scale: the length of one field pixel.
    double fieldPixelSize = 0.0;
    LengthUnit fieldUnit = LengthUnit::Pixel;
    float zoomFactor = 1.0f;
    float referenceFit = 1.0f;
    // «По размеру окна»: view pixels per field pixel as the field is drawn, in place of
    // zoom × fit; 0 while the zoom list is in effect.
    double fittedScale = 0.0;
};

struct LineMeasurement {
    float length = 0.0f;
    QString unit;  // "пикс" or a unit label
    QString text;  // "Измеренная длина  50.0 пикс"
};

// The straight-line distance in view pixels, in single precision.
float LineLengthInViewPixels(QPoint start, QPoint end);

// Without a magnification scale the length is the one on screen, in view pixels, whatever
// the zoom. With one it is expressed in the unit of the grading scale's pixel size:
// d × refPixelSize × (field metres per pixel / reference metres per pixel) / (zoom × fit).
// When the grading scale gives no usable length (no grading scale, one "in пикс", a
// pixel size or calibration of zero or less) the magnification scale alone converts it:
// d × fieldPixelSize / (zoom × fit) in the magnification scale's unit. Only when that too
// is unusable is the length reported in view pixels. A field fitted into the window
// (fittedScale) is measured at its own size: a length without a usable magnification
// scale is then in field pixels, whatever the fit.
LineMeasurement MeasureLine(const LineMeasurementInput &input);

// "Измеренная длина %5.1f " + unit, with a period as decimal point whatever the locale.
QString MeasurementText(float length, const QString &unit);

} // namespace gradix
