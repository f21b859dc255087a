#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>

class QPainter;
class QRect;

namespace gradix {

// The measuring overlay laid over a field picture: a labelled segment in the lower left
// corner (kind 1), a crosshair with ticks (kind 2) or a grid (kind 3), spaced by one
// division. A kind outside 1..3 draws as a segment, like kind 1.

// One division in picture pixels: trunc(division / pixelLength), at least 1. A division
// shorter than a pixel, a division or pixel length of zero or less, or no number at all
// draw a line every pixel; a step beyond any picture is capped.
int ScaleBarStep(float division, float pixelLength);

// Draws the overlay onto `picture` in place. `valueText` and `unitText` make the label of
// the segment ("100.00" + " " + "мкм"), written in the painter's default font in black on
// white. Lines are `colour`, two pixels thick.
void DrawScaleBar(int kind, float division, float pixelLength, const QColor &colour,
                  QImage &picture, const QString &valueText, const QString &unitText);

// The same overlay for a picture of `whole` size, drawn through `painter` (whose
// coordinates are that picture's pixels) and only within `clip`: a view that rescales
// only the part in sight lays the overlay over that part alone.
void PaintScaleBar(QPainter &painter, const QSize &whole, const QRect &clip, int kind,
                   float division, float pixelLength, const QColor &colour,
                   const QString &valueText, const QString &unitText);

// The segment label of the report: a division above 10 as a whole number (truncated),
// otherwise the number in general notation with up to 15 significant digits and
// `decimalPoint`; then a space and the unit ("100 мкм", "2,5 мкм").
QString ScaleBarReportLabel(float divisionValue, const QString &unitText,
                            const QString &decimalPoint = QLocale::system().decimalPoint());

// The field picture with the overlay as a vector picture for the report, and the same
// drawing rendered at the picture's own size for readers that show the fallback.
struct ScaleBarPicture {
    QByteArray svg;
    QImage raster;
    QSize size;
};

// The picture is embedded whole; the overlay is red vector drawing (label in Arial 12 pt,
// a band a quarter of the text height thick, or axes and ticks two pixels thick).
// `divisionInPixels` is one division in pixels of `graphic`. A null graphic gives an
// empty result.
ScaleBarPicture DrawScaleBarMetafile(const QImage &graphic, int kind, float divisionValue,
                                     float divisionInPixels, const QString &unitText);

// The report's overlay drawn on the field picture at print resolution: `printPixels` is
// the printed picture's pixel size, `scale` its pixels per pixel of the field's own size
// and `pixelsPerPoint` its pixels per printed point. The drawing is the one above (red
// label box and band, or axes and ticks) scaled to the print, except that the label never
// prints smaller than kReportScaleBarMinimumPoints whatever the picture's size.
inline constexpr double kReportScaleBarMinimumPoints = 10.0;
void PaintReportScaleBar(QPainter &painter, QSize printPixels, double scale, double pixelsPerPoint, int kind,
                         float divisionValue, float divisionInPixels, const QString &unitText);
// The label's font size in print pixels: the 12 points of the picture's own size (16 of
// its pixels at 96 per inch) scaled to the print, or kReportScaleBarMinimumPoints printed
// when that is larger.
int ReportScaleBarFontPixels(double scale, double pixelsPerPoint);

} // namespace gradix
