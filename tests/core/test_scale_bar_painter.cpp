/*
 * Checks pixel by pixel how scale bars are drawn, as a segment, a crosshair or a grid, both on a
 * picture for the view and in a report. The tests draw on a flat gray picture and then probe
 * single pixels, measure runs of one colour or count a colour, so the expected numbers follow from
 * the geometry. Data-driven tests get their rows from the function of the same name ending in
 * `_data`. Each test builds its own pictures, so they share no state and can run in any order.
 * Sizes that depend on the installed fonts are measured at run time instead of being fixed.
 */
#include "measure/scale_bar_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace gradix;

namespace {

// The background gray differs from the bar colours and from the white of the label box, so an
// untouched pixel can't be taken for a painted one.
const QRgb Ground = qRgb(128, 128, 128);
const QRgb Ink = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);

QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Ground);
    return image;
}

// The picture is painted in place and returned. The value text matters to the segment's label; the
// tests of axes and grids leave it at its default.
QImage Drawn(int kind, float division, float pixelLength, int w, int h,
             const QString &value = QStringLiteral("100.00"))
{
    QImage image = Picture(w, h);
    DrawScaleBar(kind, division, pixelLength, QColor(Ink), image, value, QStringLiteral("мкм"));
    return image;
}

bool Is(const QImage &image, int x, int y, QRgb colour)
{
    return image.pixel(x, y) == colour;
}

// Each comparison adds 0 or 1, so the result is the number of pixels of exactly this colour;
// smoothed or blended pixels don't count.
int CountOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Length of the run of `colour` through (x, y), along a column or a row.
int RunThrough(const QImage &image, int x, int y, bool alongColumn, QRgb colour)
{
    // A start pixel of another colour gives 0, so a missing line shows up as a wrong length and
    // not as a run found nearby.
    if (!Is(image, x, y, colour))
        return 0;
    int n = 1;
    // Walks up or left first, then down or right in the second loop. The start pixel is counted
    // once, by n = 1, because both loops begin at distance 1. The picture's edge ends a run just
    // as another colour does.
    for (int k = 1;; ++k) {
        const int xx = alongColumn ? x : x - k;
        const int yy = alongColumn ? y - k : y;
        if (xx < 0 || yy < 0 || !Is(image, xx, yy, colour))
            break;
        ++n;
    }
    for (int k = 1;; ++k) {
        const int xx = alongColumn ? x : x + k;
        const int yy = alongColumn ? y + k : y;
        if (xx >= image.width() || yy >= image.height() || !Is(image, xx, yy, colour))
            break;
        ++n;
    }
    return n;
}

// Both sides are converted to one format because QImage's comparison also looks at the format.
// This lets a 24-bit picture be compared with a 32-bit one.
bool SameRgb(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

int FontHeight(const QFont &font)
{
    // A font given in points gets its pixel size from the device's resolution. 3780 dots per metre
    // is 96 dots per inch (3780 × 0.0254 ≈ 96), where 12 pt is 16 pixels; another resolution would
    // give another height and shift the rows expected from it.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    return QFontMetrics(font, &device).height();
}

} // namespace

class ScaleBarPainterTest : public QObject {
    Q_OBJECT
private slots:
    // The step is the division over the pixel length, cut to a whole number and raised to at least
    // 1: 99.9 / 10 = 9.99 gives 9, while 0.5 / 1 gives 0 and so 1. Negative, zero and undefined
    // quotients end at 1 too, so code that advances by the step always moves forward.
    void stepInPixels_data()
    {
        QTest::addColumn<float>("division");
        QTest::addColumn<float>("pixelLength");
        QTest::addColumn<int>("step");
        QTest::newRow("100 at x(1/2)") << 100.0f << 2.0f << 50;
        QTest::newRow("truncated") << 99.9f << 10.0f << 9;
        QTest::newRow("below one pixel") << 0.5f << 1.0f << 1;
        QTest::newRow("zero division") << 0.0f << 1.0f << 1;
        QTest::newRow("negative") << -30.0f << 1.0f << 1;
        QTest::newRow("zero pixel length") << 10.0f << 0.0f << 1;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 1.0f << 1;
    }
    void stepInPixels()
    {
        QFETCH(float, division);
        QFETCH(float, pixelLength);
        QFETCH(int, step);
        QCOMPARE(ScaleBarStep(division, pixelLength), step);
    }
    void hugeStepStaysBounded()
    {
        // The quotient of 1e60 is beyond the largest float, about 3.4e38, so this asks for a step
        // that no int can hold. The result has to be a large positive int, with which tick
        // positions can still be computed.
        const int step = ScaleBarStep(1e30f, 1e-30f);
        QVERIFY(step > 100000);
        // Only the axes and the central tick fit; nothing overflows.
        const QImage image = Drawn(2, 1e30f, 1e-30f, 200, 100);
        // The first two points lie on the vertical and the horizontal axis, the third on neither,
        // so it would catch a stray tick or line.
        QVERIFY(Is(image, 100, 10, Ink));
        QVERIFY(Is(image, 10, 50, Ink));
        QVERIFY(Is(image, 10, 10, Ground));
    }

    // Ticks at x = 100 ± 10·i (i = 0..10) and y = 50 ± 10·i (i = 0..5) on 200 × 100.
    void crosshairTicks_data()
    {
        // The spans follow a ruler: each tenth tick is 12 pixels long, each other fifth one 8 and
        // the rest 4. The row for i = 0 also gets 12, but the test expects the whole axis there.
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("span");
        for (int i = 0; i <= 10; ++i)
            QTest::addRow("i=%d", i) << i << (i % 10 == 0 ? 12 : i % 5 == 0 ? 8 : 4);
    }
    void crosshairTicks()
    {
        QFETCH(int, i);
        QFETCH(int, span);
        const QImage image = Drawn(2, 10.0f, 1.0f, 200, 100);
        // A vertical tick at x covers columns x - 1 and x from y = 50 - t to 50 + t - 1.
        for (int x : {100 + 10 * i, 100 - 10 * i}) {
            for (int column : {x - 1, x}) {
                // At i = 10 the ticks sit on the picture's edges, so half of each is cut off: x =
                // 200 leaves column 199 and x = 0 leaves column 0.
                if (column < 0 || column >= 200)
                    continue;
                // At i = 0 the tick lies on the vertical axis (rows 0..98), which the
                // bottom tick at y = 100 extends by its row 99.
                QCOMPARE(RunThrough(image, column, 50, true, Ink), i == 0 ? 100 : span);
                if (i > 0) {
                    // Checks where the tick lies, not just its length. With span 8 the ink fills
                    // rows 46 to 53, and rows 45 and 54 must be bare.
                    QVERIFY(Is(image, column, 50 - span / 2, Ink));
                    QVERIFY(Is(image, column, 50 + span / 2 - 1, Ink));
                    QVERIFY(Is(image, column, 50 - span / 2 - 1, Ground));
                    QVERIFY(Is(image, column, 50 + span / 2, Ground));
                }
            }
            // Beside the tick only the horizontal axis (rows 49 and 50) is drawn.
            if (i > 0 && i < 10) {
                // Columns x + 1 and x - 2 are the nearest ones outside the tick's pair x - 1 and
                // x, so a tick three pixels wide would fail here. The edge ticks at i = 10 are
                // left out because their neighbours can lie outside the picture.
                QCOMPARE(RunThrough(image, x + 1, 50, true, Ink), 2);
                QCOMPARE(RunThrough(image, x - 2, 50, true, Ink), 2);
            }
        }
        // The half height of 50 holds five steps of 10, so horizontal ticks exist up to i = 5 and
        // the later rows have nothing more to check.
        if (i > 5)
            return;
        for (int y : {50 + 10 * i, 50 - 10 * i}) {
            for (int row : {y - 1, y}) {
                // For i = 5 the ticks at y = 100 and y = 0 each keep one row inside the picture,
                // 99 and 0.
                if (row < 0 || row >= 100)
                    continue;
                // At i = 0 on the horizontal axis, extended by the tick at x = 200.
                const int expected = i == 0 ? 200 : span;
                QCOMPARE(RunThrough(image, 100, row, false, Ink), expected);
            }
        }
    }
    void crosshairDrawsNothingElse()
    {
        // The sum of 748 adds up as follows. Sixteen short vertical ticks add 4 pixels each beyond
        // the axis, the two of span 8 add 12 each, and those at the edges add 10 at x = 0 and 12
        // at x = 200, where the axis stops short: 64 + 24 + 22 = 110. Horizontal ticks add 8 × 4,
        // then 6 at y = 0 and 8 at y = 100: 46. With the 592 of the axes that makes 748.
        const QImage image = Drawn(2, 10.0f, 1.0f, 200, 100);
        // Axes: columns 99-100 over rows 0..98, rows 49-50 over columns 0..198 (592 pixels);
        // vertical ticks add 110 and horizontal ticks 46 beyond the axes.
        QCOMPARE(CountOf(image, Ink), 748);
        QVERIFY(Is(image, 198, 49, Ink));
        QVERIFY(Is(image, 199, 55, Ink)); // the tick at x = 200 keeps column 199
        QVERIFY(Is(image, 199, 56, Ground));

        // With ticks clear of the edges the axes stop just before (100, 99) and (199, 50).
        const QImage wide = Drawn(2, 30.0f, 1.0f, 200, 100);
        // A step of 30 puts the outermost ticks at x = 10 and 190 and at y = 20 and 80, so no tick
        // covers the last column or row and the bare ends of the axes can be seen.
        QVERIFY(Is(wide, 100, 98, Ink));
        QVERIFY(Is(wide, 100, 99, Ground));
        QVERIFY(Is(wide, 198, 50, Ink));
        QVERIFY(Is(wide, 199, 50, Ground));
    }

    void gridLines()
    {
        // The 19 inner vertical lines cover two columns each and the two edge lines one each,
        // which makes 40; the rows add up to 20 in the same way. The 40 × 20 crossings belong to
        // both sets and are subtracted once: 4000 + 4000 - 800 = 7200.
        const QImage image = Drawn(3, 10.0f, 1.0f, 200, 100);
        // Full columns x - 1, x for x = 0, 10, ..., 200 and full rows y - 1, y for
        // y = 0, 10, ..., 100: 40 columns and 20 rows.
        QCOMPARE(CountOf(image, Ink), 40 * 100 + 20 * 200 - 40 * 20);
        // Columns 109 and 110 are the two halves of the line at x = 110, and row 29 is the upper
        // half of the line at y = 30.
        QCOMPARE(RunThrough(image, 109, 0, true, Ink), 100);
        QCOMPARE(RunThrough(image, 110, 0, true, Ink), 100);
        QCOMPARE(RunThrough(image, 0, 29, false, Ink), 200);
        // Row 55 lies between the lines at y = 50 and y = 60, so ink at column 108 or 111 could
        // come only from a vertical line that is too wide.
        QVERIFY(Is(image, 111, 55, Ground));
        QVERIFY(Is(image, 108, 55, Ground));
    }
    // Three ways to reach a step of 1: an exact quotient, a quotient of 0.3 raised to 1, and a
    // division by zero. Neighbouring lines then touch, so no ground is left between them.
    void gridAtStepOneCoversEverything_data()
    {
        QTest::addColumn<float>("division");
        QTest::addColumn<float>("pixelLength");
        QTest::newRow("one pixel") << 1.0f << 1.0f;
        QTest::newRow("below one pixel") << 0.3f << 1.0f;
        QTest::newRow("zero pixel length") << 5.0f << 0.0f;
    }
    void gridAtStepOneCoversEverything()
    {
        QFETCH(float, division);
        QFETCH(float, pixelLength);
        const QImage image = Drawn(3, division, pixelLength, 40, 20);
        QCOMPARE(CountOf(image, Ink), 40 * 20);
    }
    void gridOnOddSizeLeavesTheLastCornerBare()
    {
        // cx = 20, cy = 10: vertical lines cover rows 0..19 (they stop before y = 20) and
        // horizontal ones columns 0..39, so only the bottom-right pixel stays bare.
        const QImage image = Drawn(3, 1.0f, 1.0f, 41, 21);
        // 41 × 21 - 1 = 860. The even sizes of the test before show no gap because their last
        // lines lie just outside the picture and still cover the last column and row.
        QCOMPARE(CountOf(image, Ink), 41 * 21 - 1);
        QVERIFY(Is(image, 40, 20, Ground));
    }

    // At a height of 30 a segment is replaced by the crosshair, and no white label box is drawn.
    // Together with the next test, which gets its box at 31, this fixes the limit exactly.
    void segmentOnShortPictureFallsBack()
    {
        const QImage image = Drawn(1, 150.0f, 1.0f, 200, 30);
        QCOMPARE(CountOf(image, White), 0);
        QVERIFY(SameRgb(image, Drawn(2, 150.0f, 1.0f, 200, 30)));
    }
    void segment()
    {
        // The last two numbers of the box are its right and bottom edges, not a width and a
        // height: 150 + 17 = 167, so the last white column is 166, and the last white row is 19.
        const QImage image = Drawn(1, 150.0f, 1.0f, 200, 31);
        // White box (13, 1, boxWidth + 17, 20) with boxWidth = step 150 (wider than the label).
        for (int y = 1; y <= 19; ++y) {
            QVERIFY2(Is(image, 166, y, White), qPrintable(QString::number(y)));
            QVERIFY(Is(image, 167, y, Ground));
        }
        QVERIFY(Is(image, 166, 0, Ground));
        QVERIFY(Is(image, 166, 20, Ground));
        QVERIFY(Is(image, 12, 10, Ground));
        // Bar: rows 15-16 from x = 15 to 164; end ticks at x = 15 and 165, rows 14..18.
        QCOMPARE(RunThrough(image, 100, 15, false, Ink), 152);
        // The run of 152 is the bar's 150 pixels from x = 15 to 164 plus column 14 of the left
        // tick and column 165 of the right one. Rows 14 and 17 must be white here, so the bar is
        // exactly two rows thick.
        QVERIFY(Is(image, 100, 16, Ink));
        QVERIFY(Is(image, 100, 14, White));
        QVERIFY(Is(image, 100, 17, White));
        // Each end tick is two columns wide, 14-15 and 164-165, and five rows high. Row 16 is a
        // safe start for the run because it belongs to both the bar and the ticks.
        for (int x : {14, 15, 164, 165}) {
            QCOMPARE(RunThrough(image, x, 16, true, Ink), 5);
            QVERIFY(Is(image, x, 14, Ink));
            QVERIFY(Is(image, x, 19, White));
        }
        QVERIFY(Is(image, 166, 16, White));
        // The label is written in black (smoothed edges) inside the box.
        int dark = 0;
        // Smoothing leaves few purely black pixels, so anything darker than gray 100 counts. The
        // bar's blue has to be excluded by name because its own gray value is about 39, while the
        // ground at 128 and the white box are too light to count.
        for (int y = 1; y < 20; ++y)
            for (int x = 13; x < 166; ++x)
                dark += image.pixel(x, y) != Ink && qGray(image.pixel(x, y)) < 100;
        QVERIFY(dark > 20);
    }
    void segmentBoxFollowsWideLabel()
    {
        // A step of 1 leaves the box as wide as the label plus 4 pixels of margin.
        const QString value = QStringLiteral("123456789.00");
        // 0.5 / 1 gives the smallest step, so the label alone decides how wide the box is. The
        // picture is 400 wide to leave ground to the right of the box, which is what stops the
        // search below.
        const QImage image = Drawn(1, 0.5f, 1.0f, 400, 40, value);
        // Row 28 is the box's last row, below the label and the bar.
        int right = 13;
        while (Is(image, right + 1, 28, White))
            ++right;
        QVERIFY(Is(image, 13, 28, White));
        QVERIFY(Is(image, 12, 28, Ground));
        // The label's width depends on the font of the machine, so it is measured with a painter
        // on an image instead of being written as a number. The measured text joins value and unit
        // with one space.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        const int textWidth = painter.fontMetrics().horizontalAdvance(value + QStringLiteral(" мкм"));
        // The box begins at column 13 and is textWidth + 4 columns wide, so its last column is 13
        // + textWidth + 4 - 1 = textWidth + 16.
        QCOMPARE(right, textWidth + 16);
    }
    void unknownKindDrawsSegment_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
        QTest::newRow("255") << 255;
    }
    void unknownKindDrawsSegment()
    {
        QFETCH(int, kind);
        // An unknown kind has to behave as kind 1 in both of its forms: with the box at height
        // 100, and replaced by the crosshair at height 30.
        QVERIFY(SameRgb(Drawn(kind, 20.0f, 1.0f, 200, 100), Drawn(1, 20.0f, 1.0f, 200, 100)));
        QVERIFY(SameRgb(Drawn(kind, 20.0f, 1.0f, 200, 30), Drawn(2, 20.0f, 1.0f, 200, 30)));
    }
    void drawsOnAnyFormatAndTinyPictures()
    {
        // The 24-bit picture itself is passed in and compared afterwards, so the drawing has to
        // reach the caller's image without a change of its size.
        QImage rgb24(60, 40, QImage::Format_RGB888);
        rgb24.fill(Ground);
        DrawScaleBar(2, 10.0f, 1.0f, QColor(Ink), rgb24, QString(), QString());
        QVERIFY(SameRgb(rgb24, Drawn(2, 10.0f, 1.0f, 60, 40)));

        // A null image has to be accepted and stay null.
        QImage empty;
        DrawScaleBar(3, 1.0f, 1.0f, QColor(Ink), empty, QString(), QString());
        QVERIFY(empty.isNull());
        // In a picture of one pixel, that pixel is also the bottom-right corner which the grid
        // leaves bare at odd sizes.
        QImage dot = Picture(1, 1);
        DrawScaleBar(3, 1.0f, 1.0f, QColor(Ink), dot, QString(), QString());
        QVERIFY(Is(dot, 0, 0, Ground)); // both lines are zero long
    }

    void reportLabel_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("label");
        const QString comma = QStringLiteral(",");
        const QString period = QStringLiteral(".");
        // Values above 10 lose their fraction, others keep it: 10.7 gives 10, while 2.5 and -2.5
        // stay whole. 0.1f becomes a double before printing and shows its float error within 15
        // digits. 1e20f has to be written out in full, although it is beyond any 64-bit integer.
        QTest::newRow("100") << 100.0f << comma << QStringLiteral("100 мкм");
        QTest::newRow("2.5 comma") << 2.5f << comma << QStringLiteral("2,5 мкм");
        QTest::newRow("2.5 period") << 2.5f << period << QStringLiteral("2.5 мкм");
        QTest::newRow("10 is not above 10") << 10.0f << comma << QStringLiteral("10 мкм");
        QTest::newRow("10.7 truncated") << 10.7f << comma << QStringLiteral("10 мкм");
        QTest::newRow("float widened") << 0.1f << comma << QStringLiteral("0,100000001490116 мкм");
        QTest::newRow("negative") << -2.5f << comma << QStringLiteral("-2,5 мкм");
        QTest::newRow("huge") << 1e20f << comma << QStringLiteral("100000002004087734272 мкм");
    }
    void reportLabel()
    {
        QFETCH(float, value);
        QFETCH(QString, point);
        QFETCH(QString, label);
        QCOMPARE(ScaleBarReportLabel(value, QStringLiteral("мкм"), point), label);
    }
    void reportLabelUsesSystemSeparatorByDefault()
    {
        // The expected text is built with the separator of the machine running the test, so it
        // holds under any system locale.
        const QString expected = QStringLiteral("2") + QLocale::system().decimalPoint()
                                 + QStringLiteral("5 мм");
        QCOMPARE(ScaleBarReportLabel(2.5f, QStringLiteral("мм")), expected);
    }

    void reportSegment()
    {
        // The label's value and the bar's length are separate arguments: 100 is printed as the
        // text, while 120.7 is cut to a bar of 120 pixels.
        const QImage field = Picture(300, 200);
        const ScaleBarPicture picture =
            DrawScaleBarMetafile(field, 1, 100.0f, 120.7f, QStringLiteral("мкм"));
        QCOMPARE(picture.size, QSize(300, 200));
        QCOMPARE(picture.raster.size(), QSize(300, 200));

        // The vector picture is well-formed SVG carrying the label as text.
        QXmlStreamReader xml(picture.svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        // The reader reports an error only once it reaches it, so the whole document is read
        // before hasError is asked.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(QString::fromUtf8(picture.svg).contains(QStringLiteral("100 мкм")));

        // A red band from x = 10 to 129 (step 120), a quarter of the text height thick,
        // centred on y = 190, in a white box starting at x = 6.
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        // The rows are derived from the font's height. Were it 18, the band would run from 187.75,
        // cut to 187, up to but not including 192.25, cut to 192: five rows, 187 to 191. The box's
        // lower edge would be 194.5, cut to 194, with row 193 the last white one.
        const double th = FontHeight(font);
        const int bandTop = int(std::trunc(190 - 0.125 * th));
        const int bandBottom = int(std::trunc(190 + 0.125 * th));
        const QImage &r = picture.raster;
        QCOMPARE(RunThrough(r, 60, bandTop, true, Red), bandBottom - bandTop);
        QVERIFY(Is(r, 60, bandTop, Red));
        QCOMPARE(RunThrough(r, 60, bandTop, false, Red), 120);
        // The band fills columns 10 to 129, and columns 6 to 9 are the white margin before it.
        // Each edge is checked from both sides.
        QVERIFY(Is(r, 10, bandTop, Red));
        QVERIFY(Is(r, 9, bandTop, White));
        QVERIFY(Is(r, 6, bandTop, White));
        QVERIFY(Is(r, 5, bandTop, Ground));
        QVERIFY(Is(r, 130, bandTop, White));
        QVERIFY(Is(r, 250, 50, Ground));
        const int boxBottom = int(std::trunc(190 + 0.25 * th));
        QVERIFY(Is(r, 100, boxBottom - 1, White));
        QVERIFY(Is(r, 100, boxBottom, Ground));

        // The vector picture draws the same: render it and look inside each area.
        QSvgRenderer renderer(picture.svg);
        QVERIFY(renderer.isValid());
        QImage rendered(300, 200, QImage::Format_RGB32);
        // Black is none of the colours checked, so the gray ground, the white box and the red band
        // must all come from the SVG itself.
        rendered.fill(Qt::black);
        QPainter painter(&rendered);
        renderer.render(&painter);
        painter.end();
        QVERIFY(Is(rendered, 250, 50, Ground));
        QVERIFY(Is(rendered, 60, (bandTop + bandBottom) / 2, Red));
        QVERIFY(Is(rendered, 100, boxBottom - 2, White));
    }
    void reportAxesMatchTheView_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("viewKind");
        QTest::newRow("crosshair") << 2 << 100 << 2;
        QTest::newRow("grid") << 3 << 100 << 3;
        QTest::newRow("segment 20 high falls back") << 1 << 20 << 2;
    }
    void reportAxesMatchTheView()
    {
        QFETCH(int, kind);
        QFETCH(int, height);
        QFETCH(int, viewKind);
        const QImage field = Picture(200, height);
        const ScaleBarPicture picture =
            DrawScaleBarMetafile(field, kind, 10.0f, 10.0f, QStringLiteral("мкм"));
        // QImage shares its pixels until one copy is painted on, so drawing into `expected` leaves
        // `field` as it was.
        QImage expected = field;
        // The report's raster must equal the view's drawing in red, pixel for pixel. The report
        // replaces the segment at a height of 20, the view already at 30, which is why that row
        // asks the view for the crosshair directly.
        DrawScaleBar(viewKind, 10.0f, 1.0f, QColor(Red), expected, QString(), QString());
        QVERIFY(SameRgb(picture.raster, expected));

        QSvgRenderer renderer(picture.svg);
        QImage rendered(200, height, QImage::Format_RGB32);
        QPainter painter(&rendered);
        renderer.render(&painter);
        painter.end();
        QVERIFY(Is(rendered, 100, 2, Red));
        // Column 150 holds a grid line but is bare ground in the crosshair at this row, so the
        // point tells the two kinds apart. The next point lies on the upper row of the horizontal
        // axis.
        QCOMPARE(rendered.pixel(150, 3), picture.raster.pixel(150, 3));
        QCOMPARE(rendered.pixel(160, height / 2 - 1), picture.raster.pixel(160, height / 2 - 1));
    }
    void reportSegmentFrom21PixelsHigh()
    {
        // 21 is the lowest height that still gets the segment, one more than the height that falls
        // back in the test before.
        const ScaleBarPicture picture =
            DrawScaleBarMetafile(Picture(200, 21), 1, 5.0f, 50.0f, QStringLiteral("мм"));
        QVERIFY(CountOf(picture.raster, White) > 0);
        QVERIFY(QString::fromUtf8(picture.svg).contains(
            ScaleBarReportLabel(5.0f, QStringLiteral("мм"))));
    }
    void paintedPieceByPieceAsWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("division");
        QTest::addColumn<QRect>("part");
        // The parts are chosen to cut through things: the label's glyphs, ticks at an edge, and in
        // the last row the grid line at x = 175, inside columns 170 to 182.
        QTest::newRow("segment, the whole") << 1 << 60.0f << QRect(0, 0, 300, 200);
        QTest::newRow("segment, through its label") << 1 << 60.0f << QRect(30, 160, 90, 40);
        QTest::newRow("crosshair, the centre") << 2 << 10.0f << QRect(120, 80, 61, 41);
        QTest::newRow("crosshair, a corner") << 2 << 10.0f << QRect(250, 0, 50, 50);
        QTest::newRow("grid every pixel, a piece") << 3 << 1.0f << QRect(17, 33, 40, 29);
        QTest::newRow("grid, across a line") << 3 << 25.0f << QRect(170, 95, 13, 60);
    }
    void paintedPieceByPieceAsWhole()
    {
        QFETCH(int, kind);
        QFETCH(float, division);
        QFETCH(QRect, part);
        const QImage whole = Drawn(kind, division, 1.0f, 300, 200);
        // A piece holding only the pixels of `part`, painted in the whole picture's coordinates.
        QImage piece = Picture(300, 200).copy(part);
        QPainter painter(&piece);
        // Shifts the coordinates so that the part's corner lands on the piece's pixel (0, 0). For
        // the part at (30, 160) the picture's pixel (35, 165) goes to (5, 5).
        painter.translate(-part.topLeft());
        PaintScaleBar(painter, QSize(300, 200), part, kind, division, 1.0f, QColor(Ink), QStringLiteral("100.00"),
                      QStringLiteral("мкм"));
        painter.end();
        QCOMPARE(piece, whole.copy(part));
    }
    void paintedWithinItsPartOnly()
    {
        QImage picture = Picture(300, 200);
        QPainter painter(&picture);
        // This painter could reach the whole picture, so it is the part argument alone that has to
        // stop the drawing. Without it the next line would ink columns 159 and 160, and row 3 is
        // clear of horizontal lines that would confuse the check.
        PaintScaleBar(painter, picture.size(), QRect(0, 0, 150, 200), 3, 10.0f, 1.0f, QColor(Ink), QString(),
                      QString());
        painter.end();
        // The grid line at x = 150 covers columns 149 and 150; only 149 is in the part.
        QVERIFY(Is(picture, 149, 3, Ink));
        for (int x = 150; x < 300; ++x)
            QVERIFY(Is(picture, x, 3, Ground));
    }
    void reportOfNothing()
    {
        // Without a field there is nothing to draw on, and the SVG, the raster and the size must
        // all come back empty.
        const ScaleBarPicture picture = DrawScaleBarMetafile(QImage(), 1, 100.0f, 10.0f, QString());
        QVERIFY(picture.svg.isEmpty());
        QVERIFY(picture.raster.isNull());
        QVERIFY(picture.size.isEmpty());
    }

    // The report's label prints at 10 pt or more whatever the field's pixels and printed
    // size; a picture printed large keeps the 12 pt of its own size.
    void reportLabelPrintedSize_data()
    {
        QTest::addColumn<QSize>("own");
        QTest::addColumn<double>("printedPoints"); // printed width
        QTest::addColumn<double>("expectedPoints");
        // Here the 16 own pixels of a 12 pt font would shrink to 16 × 2067 / 12000 ≈ 2.8 pixels,
        // about 0.7 pt on paper, so the lower limit of 10 pt decides.
        QTest::newRow("12000 px at page width") << QSize(12000, 9000) << 496.0 << 10.0;
        QTest::newRow("1600 px at 225 pt") << QSize(1600, 1200) << 225.0 << 10.0;
        QTest::newRow("320 px at 45 pt") << QSize(320, 240) << 45.36 << 10.0;
        // 400 px printed 400 pt: 16 own pixels are 16 pt.
        QTest::newRow("enlarged") << QSize(400, 300) << 400.0 << 16.0;
    }

    void reportLabelPrintedSize()
    {
        QFETCH(QSize, own);
        QFETCH(double, printedPoints);
        QFETCH(double, expectedPoints);
        // Takes 300 pixels per printed inch of 72 points, but no more than the picture has: 496 pt
        // gives 2067 pixels out of 12000, while 400 pt would need 1667 and stays at 400. The
        // height of 0 is not used.
        const QSize print = QSize(std::min(own.width(), int(std::ceil(printedPoints / 72 * 300))), 0);
        const QSize printPixels(print.width(), int(std::lround(own.height() * double(print.width()) / own.width())));
        const double scale = double(printPixels.width()) / own.width();
        const double pixelsPerPoint = printPixels.width() / printedPoints;
        const int fontPixels = ReportScaleBarFontPixels(scale, pixelsPerPoint);
        // The font size is a whole number of pixels, so it can't hit the points exactly. At about
        // 4.17 pixels per point one pixel is 0.24 pt, well within the tolerance of half a point.
        QVERIFY2(qAbs(fontPixels / pixelsPerPoint - expectedPoints) < 0.5,
                 qPrintable(QString::number(fontPixels / pixelsPerPoint)));

        QImage picture(printPixels, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The inner braces destroy the painter before the picture's pixels are read.
            QPainter painter(&picture);
            PaintReportScaleBar(painter, printPixels, scale, pixelsPerPoint, 1, 100.0f, 10.0f, QStringLiteral("мкм"));
        }
        // The digits of "100 мкм" drawn in red stand about 0.7 of the font's size tall.
        int top = -1, bottom = -1;
        // The strip is 1.5 font sizes wide from the left edge, so the search stays near the start
        // of the label, where the digits are.
        const int digitsRight = std::min(picture.width(), int(fontPixels * 1.5));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < digitsRight; ++x) {
                const QRgb p = picture.pixel(x, y);
                // The thresholds accept strong red and pass over the pale pixels of smoothed
                // edges. One such pixel is enough for a row, so the inner loop stops there.
                if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        // The band under the label is red too: the digits are the topmost red rows.
        QVERIFY(top >= 0);
        int digitsBottom = top;
        // Follows the red rows down from the top one and stops at the first row without red. That
        // gap separates the digits from the band, which would otherwise be measured with them.
        for (int y = top; y <= bottom; ++y) {
            bool red = false;
            for (int x = 0; x < digitsRight && !red; ++x) {
                const QRgb p = picture.pixel(x, y);
                red = qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            }
            if (!red)
                break;
            digitsBottom = y;
        }
        // Both end rows belong to the digits, hence the + 1. Digits of a 10 pt font are about 7 pt
        // tall, or some 29 rows at 4.17 pixels per point, so the limit of 5.4 pt below leaves room
        // for other fonts.
        const double digitPoints = (digitsBottom - top + 1) / pixelsPerPoint;
        QVERIFY2(digitPoints >= 0.6 * 9.0, qPrintable(QString::number(digitPoints)));
        QVERIFY(digitsBottom < picture.height());
    }
};

// Measuring and painting text needs an application object with GUI support, which this macro
// creates. The class is declared in a source file, so its moc output has to be included here as
// well.
QTEST_MAIN(ScaleBarPainterTest)
#include "test_scale_bar_painter.moc"
