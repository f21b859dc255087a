#include "measure/measurement.h"
#include "measure/length_unit.h"

#include <cmath>

namespace gradix {

namespace {

bool IsPositive(long double v)
{
    return std::isfinite(v) && v > 0.0L;
}

LineMeasurement Result(float length, const QString &unit)
{
    return LineMeasurement{length, unit, MeasurementText(length, unit)};
}

} // namespace

float LineLengthInViewPixels(QPoint start, QPoint end)
{
    const float dx = float(start.x() - end.x());
    const float dy = float(start.y() - end.y());
    return float(std::sqrt(double(dx) * dx + double(dy) * dy));
}

QString MeasurementText(float length, const QString &unit)
{
    // QString::asprintf formats numbers in the C locale, so the period stays a period
    // under a locale with a decimal comma.
    return QStringLiteral("Измеренная длина ") + QString::asprintf("%5.1f", double(length))
           + QLatin1Char(' ') + unit;
}

LineMeasurement MeasureLine(const LineMeasurementInput &input)
{
    const float d = LineLengthInViewPixels(input.start, input.end);
    const QString pixels = UnitLabel(LengthUnit::Pixel);
    const bool fitted = IsPositive(input.fittedScale);
    // On screen, or in field pixels when the field is fitted into the window.
    const float plainLength = fitted ? float(d / static_cast<long double>(input.fittedScale)) : d;
    if (!input.hasMagnificationScale)
        return Result(plainLength, pixels);

    const long double view = fitted ? static_cast<long double>(input.fittedScale)
                                    : static_cast<long double>(input.zoomFactor) * input.referenceFit;
    const long double fieldLength = ToMetres(float(input.fieldPixelSize), input.fieldUnit);
    const long double refLength =
        ToMetres(float(input.refCalibrationValue), input.refCalibrationUnit);

    // A grading scale "in пикс" states no length: the magnification scale alone converts.
    if (input.hasGradingScale && IsPhysicalUnit(input.refUnit) && IsPhysicalUnit(input.refCalibrationUnit)
        && IsPositive(input.refPixelSize) && IsPositive(refLength) && IsPositive(view)) {
        const long double length = d * static_cast<long double>(input.refPixelSize)
                                   * (fieldLength / refLength) / view;
        if (std::isfinite(length))
            return Result(float(length), UnitLabel(input.refUnit));
    }
    if (IsPositive(input.fieldPixelSize) && IsPositive(view)) {
        const long double length = d * static_cast<long double>(float(input.fieldPixelSize)) / view;
        if (std::isfinite(length))
            return Result(float(length), UnitLabel(input.fieldUnit));
    }
    return Result(plainLength, pixels);
}

} // namespace gradix
