#include "measure/view_geometry.h"
#include "measure/length_unit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <QLocale>

namespace gradix {

namespace {

// trunc toward zero into an int; anything beyond int's range (or not a number) is marked.
bool TruncToInt(long double v, int &out)
{
    if (!std::isfinite(v) || v >= static_cast<long double>(INT_MAX)
        || v <= static_cast<long double>(INT_MIN))
        return false;
    out = int(std::trunc(v));
    return true;
}

// The field fitted whole into `box`: the limiting side takes the box's size exactly (in
// integers, so no rounding of a quotient loses the last pixel), the other is truncated;
// each side at least one pixel and the whole within MaxFieldViewPixels.
QSize FittedSize(int fieldWidth, int fieldHeight, const QSize &box)
{
    long long w = 0;
    long long h = 0;
    if (static_cast<long long>(box.width()) * fieldHeight <= static_cast<long long>(box.height()) * fieldWidth) {
        w = box.width();
        h = static_cast<long long>(fieldHeight) * box.width() / fieldWidth;
    } else {
        h = box.height();
        w = static_cast<long long>(fieldWidth) * box.height() / fieldHeight;
    }
    if (w * h > MaxFieldViewPixels) {
        // A view larger than any screen: the fit is reduced to the limit.
        const long double shrink = std::sqrt(static_cast<long double>(MaxFieldViewPixels) / (w * h));
        w = static_cast<long long>(std::trunc(w * shrink));
        h = static_cast<long long>(std::trunc(h * shrink));
    }
    return QSize(int(std::max(w, 1LL)), int(std::max(h, 1LL)));
}

} // namespace

FieldView ComputeFieldView(const FieldViewInput &input)
{
    FieldView view;
    const long double zoom = input.zoomFactor;
    if (input.hasMagnificationScale) {
        const long double fieldLength = input.fieldLength;
        const long double refLength = input.refLength;
        view.ratio = 1.0L;
        if (!input.lineTool) {
            // Dividing metres by a pixel count would shrink the field to nothing.
            view.referenceWithoutLength = true;
            if (input.hasGradingScale && IsPhysicalUnit(input.refUnit) && std::isfinite(refLength)
                && refLength > 0.0L) {
                const long double ratio = fieldLength / refLength;
                if (std::isfinite(ratio) && ratio > 0.0L) {
                    view.ratio = ratio;
                    view.referenceWithoutLength = false;
                }
            }
        }
        view.fit = input.referenceFit;
        view.barDivision = float(ToMetres(float(input.divisionValue), input.divisionUnit));
        view.screenLength = float(fieldLength / (view.ratio * zoom * view.fit));
        view.fieldMicronsPerPixel = input.fieldLength * 1000000.0;
    } else {
        view.ratio = 1.0L;
        view.fit = 1.0f;
        view.barDivision = float(input.divisionValue);
        view.screenLength = float(1.0L / zoom);
        view.fieldMicronsPerPixel = 0.0;
    }

    if (!input.fitInto.isEmpty() && input.fieldWidth > 0 && input.fieldHeight > 0) {
        const QSize fitted = FittedSize(input.fieldWidth, input.fieldHeight, input.fitInto);
        view.fitted = true;
        view.width = fitted.width();
        view.height = fitted.height();
        // The truncated side gives the smaller quotient; the limiting one is the scale.
        view.scale = std::max(static_cast<long double>(view.width) / input.fieldWidth,
                              static_cast<long double>(view.height) / input.fieldHeight);
        const long double fieldLength = input.hasMagnificationScale ? static_cast<long double>(input.fieldLength) : 1.0L;
        view.screenLength = float(fieldLength / view.scale);
        return view;
    }

    const long double scale = view.ratio * zoom * view.fit;
    view.scale = scale;
    int w = 0;
    int h = 0;
    bool fits = TruncToInt(input.fieldWidth * scale, w) && TruncToInt(input.fieldHeight * scale, h);
    if (fits) {
        // A field shrunk below one pixel would leave nothing to look at (or to draw on).
        if (input.fieldWidth > 0)
            w = std::max(w, 1);
        if (input.fieldHeight > 0)
            h = std::max(h, 1);
        fits = static_cast<long double>(w) * h <= MaxFieldViewPixels;
    }
    if (fits) {
        view.width = w;
        view.height = h;
        return view;
    }

    // Drawn at its own size: one view pixel is one field pixel, and the caller falls back
    // to "no magnification scale", so the scale bar counts field pixels.
    view.tooLarge = true;
    view.width = input.fieldWidth;
    view.height = input.fieldHeight;
    view.scale = 1.0L;
    view.ratio = 1.0L;
    view.fit = 1.0f;
    view.barDivision = float(input.divisionValue);
    view.screenLength = 1.0f;
    view.fieldMicronsPerPixel = 0.0;
    return view;
}

ScreenPixelLengths LengthsPerScreenPixel(const FieldViewInput &input, const FieldView &view)
{
    ScreenPixelLengths lengths;
    // A calibration beyond single precision arrives here as infinity: no length either.
    const bool referenceCalibrated = input.hasGradingScale && IsPhysicalUnit(input.refUnit)
                                     && std::isfinite(input.refLength) && input.refLength > 0.0;
    const long double referenceScale = static_cast<long double>(input.referenceFit) * input.zoomFactor;
    if (referenceCalibrated && referenceScale > 0.0L)
        lengths.reference = double(input.refLength / referenceScale);
    if (input.hasMagnificationScale && !view.tooLarge && input.fieldLength > 0.0 && view.screenLength > 0.0f)
        lengths.field = double(view.screenLength);
    return lengths;
}

ScaleState DescribeScaleState(const FieldViewInput &input, const FieldView &view)
{
    ScaleState state;
    const bool referenceHasLength = input.hasGradingScale && IsPhysicalUnit(input.refUnit)
                                    && std::isfinite(input.refLength) && input.refLength > 0.0;
    const ScreenPixelLengths lengths = LengthsPerScreenPixel(input, view);
    state.fieldMetresPerScreenPixel = lengths.field.value_or(0.0);
    state.referenceMetresPerScreenPixel = lengths.reference.value_or(0.0);

    const auto quoted = [](const QString &name) { return QStringLiteral("«") + name + QStringLiteral("»"); };
    if (view.tooLarge) {
        state.reason = QStringLiteral("Поле показано в натуральную величину: увеличенное, оно превысило бы %1 пикселей")
                           .arg(QLocale().toString(MaxFieldViewPixels));
        if (!input.magnificationSetAsideName.isEmpty())
            state.reason += QStringLiteral("; масштаб %1 снят для этого поля").arg(quoted(input.magnificationSetAsideName));
        state.warning = true;
    } else if (!input.unusableMagnificationName.isEmpty()) {
        state.reason = QStringLiteral("Масштаб %1 не применяется: его единица длины неизвестна")
                           .arg(quoted(input.unusableMagnificationName));
        state.warning = true;
    } else if (view.fitted) {
        state.reason = QStringLiteral("По размеру окна: поле не приведено к масштабу эталона");
    } else if (!input.hasMagnificationScale) {
        state.reason = QStringLiteral("Масштаб не задан: поле не приведено к масштабу эталона");
    } else if (input.lineTool) {
        state.reason = QStringLiteral("Инструмент «Линия»: поле не приведено к масштабу эталона");
    } else if (!input.hasGradingScale) {
        state.reason = QStringLiteral("У стандарта нет шкалы: длина пикселя эталона неизвестна");
        state.warning = true;
    } else if (input.refUnit == LengthUnit::Pixel) {
        state.reason = QStringLiteral("Шкала %1 откалибрована в пикселях: поле не приведено к масштабу эталона")
                           .arg(quoted(input.gradingScaleName));
        state.warning = true;
    } else if (!referenceHasLength || view.referenceWithoutLength) {
        state.reason = QStringLiteral("Длина пикселя эталона шкалы %1 не задана: поле не приведено к масштабу эталона")
                           .arg(quoted(input.gradingScaleName));
        state.warning = true;
    } else {
        state.matched = true;
    }
    return state;
}

AxisPlacement CentreAxis(int clientSize, int size, bool centre, int rememberedPosition)
{
    AxisPlacement placement;
    if (size < clientSize) {
        placement.offset = (clientSize - size) / 2;
        return placement;
    }
    const int range = size - clientSize;
    placement.scrollPosition = centre ? range / 2 : std::clamp(rememberedPosition, 0, range);
    return placement;
}

ReferenceView ComputeReferenceView(int panelWidth, int panelHeight, int referenceWidth,
                                   int referenceHeight, float zoomFactor)
{
    ReferenceView view;
    if (referenceWidth <= 0 || referenceHeight <= 0)
        return view;
    const int usableHeight = std::max(panelHeight - 6, 1);
    const int usableWidth = std::max(panelWidth - 6, 1);
    const float a = float(static_cast<long double>(usableHeight) / referenceHeight);
    const float c = float(static_cast<long double>(usableWidth) / referenceWidth);
    view.fit = std::min(a, c);
    const long double scale = static_cast<long double>(view.fit) * zoomFactor;
    int w = 0;
    int h = 0;
    if (TruncToInt(referenceWidth * scale, w) && TruncToInt(referenceHeight * scale, h)) {
        view.width = std::max(w, 0);
        view.height = std::max(h, 0);
    }
    return view;
}

QSize StripGlyphSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QSize(0, 0);
    const float f = float(70.0L / (width >= height ? width : height));
    return QSize(int(std::trunc(width * static_cast<long double>(f))),
                 int(std::trunc(height * static_cast<long double>(f))));
}

} // namespace gradix
