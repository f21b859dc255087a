#include "measure/scale_bar_painter.h"

#include "formats/image_io.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSvgGenerator>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace gradix {

namespace {

// Far beyond any picture, small enough that coordinates built from it never overflow.
constexpr int MaxStep = 1 << 24;

enum class TickStyle { Crosshair, Grid };

bool DrawsSegment(int kind)
{
    return kind != 2 && kind != 3;
}

// Every line of the overlay is axis-aligned and two pixels thick, so it is drawn as a
// filled rectangle rather than through the pen, which gives exact coverage:
//  - along its length a line covers its start point and stops just before its end point
//    (a tick from cy - t to cy + t covers 2t pixels: 12, 8 or 4 for t = 6, 4, 2);
//  - across its length the two pixels are its own row or column and the one before it
//    (a vertical line at x covers columns x - 1 and x; a horizontal one at y, rows y - 1
//    and y), which is also where a two-pixel pen centred on the line falls.
QRect VerticalLine(int x, int y0, int y1)
{
    return QRect(x - 1, y0, 2, y1 - y0);
}

QRect HorizontalLine(int y, int x0, int x1)
{
    return QRect(x0, y - 1, x1 - x0, 2);
}

int TickHalfLength(TickStyle style, int i, int gridHalfLength)
{
    if (style == TickStyle::Grid)
        return gridHalfLength;
    if (i % 10 == 0)
        return 6;
    if (i % 5 == 0)
        return 4;
    return 2;
}

// Joins rectangles that share their extent along `same` and touch or overlap across it,
// so a grid with a step of one or two pixels becomes a handful of large fills instead of
// thousands of thin ones.
void MergeTouching(std::vector<QRect> &rects, bool vertical)
{
    auto key = [vertical](const QRect &r) {
        return vertical ? std::make_tuple(r.top(), r.bottom(), r.left())
                        : std::make_tuple(r.left(), r.right(), r.top());
    };
    std::sort(rects.begin(), rects.end(),
              [&key](const QRect &a, const QRect &b) { return key(a) < key(b); });
    std::vector<QRect> merged;
    for (const QRect &r : rects) {
        if (!merged.empty()) {
            QRect &last = merged.back();
            if (vertical && last.top() == r.top() && last.bottom() == r.bottom()
                && r.left() <= last.right() + 1) {
                last.setRight(std::max(last.right(), r.right()));
                continue;
            }
            if (!vertical && last.left() == r.left() && last.right() == r.right()
                && r.top() <= last.bottom() + 1) {
                last.setBottom(std::max(last.bottom(), r.bottom()));
                continue;
            }
        }
        merged.push_back(r);
    }
    rects.swap(merged);
}

// The axes through the centre and the ticks (or grid lines) every `step` pixels, both
// ways from the centre, clipped to the picture.
std::vector<QRect> AxesAndTicks(QSize size, TickStyle style, int step)
{
    const int w = size.width();
    const int h = size.height();
    const int cx = w / 2;
    const int cy = h / 2;
    const QRect bounds(QPoint(0, 0), size);

    std::vector<QRect> vertical;
    std::vector<QRect> horizontal;
    auto add = [&bounds](std::vector<QRect> &to, const QRect &r) {
        const QRect clipped = r.intersected(bounds);
        if (!clipped.isEmpty())
            to.push_back(clipped);
    };

    add(vertical, VerticalLine(cx, 0, h - 1));
    add(horizontal, HorizontalLine(cy, 0, w - 1));
    for (int i = 0; i <= cx / step; ++i) {
        const int t = TickHalfLength(style, i, cy);
        add(vertical, VerticalLine(cx + i * step, cy - t, cy + t));
        add(vertical, VerticalLine(cx - i * step, cy - t, cy + t));
    }
    for (int i = 0; i <= cy / step; ++i) {
        const int t = TickHalfLength(style, i, cx);
        add(horizontal, HorizontalLine(cy + i * step, cx - t, cx + t));
        add(horizontal, HorizontalLine(cy - i * step, cx - t, cx + t));
    }
    MergeTouching(vertical, true);
    MergeTouching(horizontal, false);
    vertical.insert(vertical.end(), horizontal.begin(), horizontal.end());
    return vertical;
}

// A segment that does not fit the picture, and any kind but the grid, falls back to the
// crosshair's ticks.
TickStyle FallbackStyle(int kind)
{
    return kind == 3 ? TickStyle::Grid : TickStyle::Crosshair;
}

void FillAll(QPainter &painter, const std::vector<QRect> &rects, const QColor &colour)
{
    for (const QRect &r : rects)
        painter.fillRect(r, colour);
}

int StepFromQuotient(long double q)
{
    if (!(q >= 1.0L) || std::isinf(q)) // below one pixel, zero, negative or not a number
        return 1;
    if (q >= MaxStep)
        return MaxStep;
    return int(q);
}

QColor Opaque(QColor colour)
{
    colour.setAlpha(255);
    return colour;
}

int TruncToInt(double v)
{
    return int(std::trunc(v));
}

// The report picture: the graphic (unless the caller embeds it itself), then the
// overlay in red.
void PaintReportPicture(QPainter &painter, const QImage &graphic, int kind, int step,
                        const QString &label, bool drawGraphic = true)
{
    const int h = graphic.height();
    const QColor red(255, 0, 0);
    if (drawGraphic)
        painter.drawImage(QPoint(0, 0), graphic);

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(QPen(red, 1));

    if (DrawsSegment(kind) && h > 20) {
        const QFontMetrics metrics = painter.fontMetrics();
        const int boxWidth = std::max(metrics.horizontalAdvance(label), step);
        const double th = metrics.height();
        const double base = h - 10;
        const int boxTop = TruncToInt(base - 1.25 * th);
        const int boxBottom = TruncToInt(base + 0.25 * th);
        painter.fillRect(QRect(6, boxTop, boxWidth + 14 - 6, boxBottom - boxTop), Qt::white);
        const int textTop = TruncToInt(base - 1.125 * th);
        painter.drawText(QPoint(8, textTop + metrics.ascent()), label);
        const int bandTop = TruncToInt(base - 0.125 * th);
        const int bandBottom = TruncToInt(base + 0.125 * th);
        painter.fillRect(QRect(10, bandTop, step, bandBottom - bandTop), red);
        return;
    }
    FillAll(painter, AxesAndTicks(graphic.size(), FallbackStyle(kind), step), red);
}

} // namespace

int ScaleBarStep(float division, float pixelLength)
{
    if (!(pixelLength > 0.0f) || !std::isfinite(pixelLength))
        return 1;
    return StepFromQuotient(static_cast<long double>(division) / pixelLength);
}

void DrawScaleBar(int kind, float division, float pixelLength, const QColor &colour,
                  QImage &picture, const QString &valueText, const QString &unitText)
{
    if (picture.isNull())
        return;
    QPainter painter(&picture);
    PaintScaleBar(painter, picture.size(), picture.rect(), kind, division, pixelLength, colour,
                  valueText, unitText);
}

void PaintScaleBar(QPainter &painter, const QSize &whole, const QRect &clip, int kind,
                   float division, float pixelLength, const QColor &colour,
                   const QString &valueText, const QString &unitText)
{
    const int w = whole.width();
    const int h = whole.height();
    const QRect area = clip.intersected(QRect(QPoint(0, 0), whole));
    if (area.isEmpty())
        return;
    const int step = ScaleBarStep(division, pixelLength);
    const QColor lineColour = Opaque(colour);

    painter.save();
    painter.setClipRect(area);
    // The label measures the same on a picture and on a control.
    painter.setFont(QFont());
    if (DrawsSegment(kind) && h > 30) {
        const QString label = valueText + QLatin1Char(' ') + unitText;
        const QFontMetrics metrics = painter.fontMetrics();
        const int boxWidth = std::max(metrics.horizontalAdvance(label), step);
        // White box from (13, h - 30) to (boxWidth + 17, h - 11), right and bottom exclusive.
        painter.fillRect(QRect(13, h - 30, boxWidth + 17 - 13, 19), Qt::white);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(13, h - 30 + metrics.ascent()), label);

        const int y = h - 15;
        painter.fillRect(HorizontalLine(y, 15, 15 + step), lineColour);
        painter.fillRect(VerticalLine(15, h - 17, h - 12), lineColour);
        painter.fillRect(VerticalLine(15 + step, h - 17, h - 12), lineColour);
        painter.restore();
        return;
    }
    std::vector<QRect> rects = AxesAndTicks(QSize(w, h), FallbackStyle(kind), step);
    for (const QRect &r : rects) {
        const QRect part = r.intersected(area);
        if (!part.isEmpty())
            painter.fillRect(part, lineColour);
    }
    painter.restore();
}

QString ScaleBarReportLabel(float divisionValue, const QString &unitText,
                            const QString &decimalPoint)
{
    QString number;
    if (divisionValue > 10.0f) {
        // Written from the truncated value as a double so that no size of number overflows.
        number = QString::number(std::trunc(double(divisionValue)), 'f', 0);
    } else {
        number = QString::number(double(divisionValue), 'g', 15);
        number.replace(QLatin1Char('.'), decimalPoint);
    }
    return number + QLatin1Char(' ') + unitText;
}

namespace {

// The SVG generator embeds pictures as PNG at the slowest compression, which costs half a
// second for a field of 1600 x 1200. The field goes in as the first drawing of the
// document instead, as a PNG compressed for speed (zlib level 1, about the same size).
void EmbedBackgroundImage(QByteArray &svg, const QImage &graphic)
{
    const QByteArray png = EncodePngFast(graphic);
    const QByteArray element = QByteArrayLiteral("<image x=\"0\" y=\"0\" width=\"") + QByteArray::number(graphic.width())
        + QByteArrayLiteral("\" height=\"") + QByteArray::number(graphic.height())
        + QByteArrayLiteral("\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,") + png.toBase64()
        + QByteArrayLiteral("\"/>\n");
    const qsizetype defsEnd = svg.indexOf("</defs>");
    const qsizetype at = defsEnd < 0 ? -1 : svg.indexOf('\n', defsEnd);
    if (at >= 0)
        svg.insert(at + 1, element);
}

} // namespace

ScaleBarPicture DrawScaleBarMetafile(const QImage &graphic, int kind, float divisionValue,
                                     float divisionInPixels, const QString &unitText)
{
    ScaleBarPicture result;
    if (graphic.isNull())
        return result;
    result.size = graphic.size();
    const int step = StepFromQuotient(static_cast<long double>(divisionInPixels));
    const QString label = ScaleBarReportLabel(divisionValue, unitText);
    // 96 dots per inch for both renderings, so that 12 points are 16 pixels in each and
    // the label measures the same in the vector picture and in its fallback.
    constexpr int Dpi = 96;

    {
        QBuffer buffer(&result.svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(result.size);
        generator.setViewBox(QRect(QPoint(0, 0), result.size));
        generator.setResolution(Dpi);
        QPainter painter(&generator);
        PaintReportPicture(painter, graphic, kind, step, label, false);
    }
    EmbedBackgroundImage(result.svg, graphic);

    result.raster = QImage(result.size, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(Dpi / 0.0254);
    result.raster.setDotsPerMeterX(dotsPerMetre);
    result.raster.setDotsPerMeterY(dotsPerMetre);
    result.raster.fill(Qt::white);
    {
        QPainter painter(&result.raster);
        PaintReportPicture(painter, graphic, kind, step, label);
    }
    return result;
}

int ReportScaleBarFontPixels(double scale, double pixelsPerPoint)
{
    constexpr double OwnFontPixels = 16.0; // Arial 12 pt at 96 pixels per inch
    const double own = OwnFontPixels * (std::isfinite(scale) && scale > 0.0 ? scale : 1.0);
    const double minimum = kReportScaleBarMinimumPoints * (std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.0 ? pixelsPerPoint : 1.0);
    return std::max(1, int(std::ceil(std::max(own, minimum))));
}

void PaintReportScaleBar(QPainter &painter, QSize printPixels, double scale, double pixelsPerPoint, int kind,
                         float divisionValue, float divisionInPixels, const QString &unitText)
{
    if (printPixels.isEmpty())
        return;
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    const int w = printPixels.width();
    const int h = printPixels.height();
    const QColor red(255, 0, 0);
    const QString label = ScaleBarReportLabel(divisionValue, unitText);
    // The division in print pixels; below one pixel it is drawn one pixel long.
    const long double scaledDivision = static_cast<long double>(StepFromQuotient(divisionInPixels)) * scale;
    const int step = StepFromQuotient(scaledDivision);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The own picture's offsets (the label 10 pixels above the bottom, the box from 6
    // pixels in) scale with the print; the text height comes from the printed font.
    const int ownHeight = int(std::lround(h / scale));
    if (DrawsSegment(kind) && ownHeight > 20) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(ReportScaleBarFontPixels(scale, pixelsPerPoint));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int boxWidth = std::max(metrics.horizontalAdvance(label), step);
        const double th = metrics.height();
        // A label larger than the picture's own scale keeps its box inside the picture.
        const double base = h - std::max(10.0 * scale, 0.3 * th);
        const double left = 6.0 * scale;
        const double pad = 2.0 * scale;
        const int boxTop = TruncToInt(base - 1.25 * th);
        const int boxBottom = TruncToInt(base + 0.25 * th);
        const int boxLeft = TruncToInt(left);
        const int boxRight = TruncToInt(left + boxWidth + 8.0 * scale);
        painter.fillRect(QRect(boxLeft, boxTop, std::max(1, boxRight - boxLeft), boxBottom - boxTop), Qt::white);
        painter.setPen(QPen(red, 1));
        painter.drawText(QPoint(TruncToInt(left + pad), TruncToInt(base - 1.125 * th) + metrics.ascent()), label);
        const int bandTop = TruncToInt(base - 0.125 * th);
        const int bandBottom = TruncToInt(base + 0.125 * th);
        painter.fillRect(QRect(TruncToInt(left + 2.0 * pad), bandTop, step, std::max(1, bandBottom - bandTop)), red);
        painter.restore();
        return;
    }
    // Axes and ticks: the ticks' own lengths and the two-pixel lines scale with the print.
    painter.scale(double(w) / std::max(1, int(std::lround(w / scale))), double(h) / std::max(1, ownHeight));
    const QSize own(std::max(1, int(std::lround(w / scale))), std::max(1, ownHeight));
    FillAll(painter, AxesAndTicks(own, FallbackStyle(kind), StepFromQuotient(divisionInPixels)), red);
    painter.restore();
}

} // namespace gradix
