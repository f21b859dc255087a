#include "measure/screen_scales.h"

#include "measure/length_unit.h"

#include <QLocale>
#include <array>
#include <cmath>

namespace gradix {

ScreenScales CompareScreenScales(const FieldViewInput &input, const FieldView &view)
{
    ScreenScales scales;
    const ScreenPixelLengths lengths = LengthsPerScreenPixel(input, view);
    scales.fieldMetres = lengths.field;
    scales.referenceMetres = lengths.reference;

    if (!input.hasGradingScale)
        return scales; // nothing to compare with
    if (!input.hasMagnificationScale || view.tooLarge)
        scales.warning = QStringLiteral("Масштаб не задан: поле и эталон показаны в разном масштабе");
    else if (!scales.referenceMetres)
        scales.warning = QStringLiteral("Масштаб эталона не задан в единицах длины: поле не приведено к эталону");
    // A magnification scale of zero length or less gives the field no length to match.
    else if (!scales.fieldMetres || std::abs(*scales.fieldMetres - *scales.referenceMetres) > 1e-6 * *scales.referenceMetres)
        scales.warning = view.fitted ? QStringLiteral("По размеру окна: поле и эталон показаны в разном масштабе")
                                     : QStringLiteral("Поле и эталон показаны в разном масштабе");
    return scales;
}

QString LengthPerPixelText(double metres)
{
    struct Step {
        double metres;
        const char *label;
    };
    static const std::array<Step, 4> steps{{{1e-9, "нм"}, {1e-6, "мкм"}, {1e-3, "мм"}, {1.0, "м"}}};
    const Step *chosen = &steps.front();
    for (const Step &step : steps)
        if (metres >= step.metres * 0.1)
            chosen = &step;
    const double value = metres / chosen->metres;
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
    return QStringLiteral("%1 %2/пикс").arg(QLocale::system().toString(value, 'f', decimals),
                                           QString::fromUtf8(chosen->label));
}

QString CursorPositionText(const QPoint &point, const QSize &viewSize, const QSize &fieldSize,
                           const std::optional<MagnificationScale> &scale)
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return QString();
    const double x = double(point.x()) * fieldSize.width() / viewSize.width();
    const double y = double(point.y()) * fieldSize.height() / viewSize.height();
    if (x < 0 || y < 0 || x >= fieldSize.width() || y >= fieldSize.height())
        return QString();
    QString text = QStringLiteral("x %1, y %2 пикс").arg(int(x)).arg(int(y));
    if (scale && IsPhysicalUnit(scale->Unit))
        text += QStringLiteral(" · %1; %2 %3")
                    .arg(QLocale::system().toString(x * scale->PixelSize, 'f', 1),
                         QLocale::system().toString(y * scale->PixelSize, 'f', 1), UnitLabel(scale->Unit));
    return text;
}

} // namespace gradix
