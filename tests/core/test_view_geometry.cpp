/*
 * Checks the arithmetic that turns a field's size, calibration and zoom into the size it is drawn
 * at, together with scale bar quantities, axis centring, the reference picture's fit and strip
 * glyph sizes. The two helpers build inputs that the tests adjust field by field. ComputeFieldView
 * turns such an input into a view, and DescribeScaleState then takes that same input and view to
 * say whether field and reference match and why not. The remaining functions are tested on plain
 * numbers. Expected sizes are whole pixels after truncation, so many rows pin a rounding or limit
 * case.
 */
#include "measure/length_unit.h"
#include "measure/scale_bar_painter.h"
#include "measure/view_geometry.h"

#include <QtTest>

using namespace gradix;

// Lets the input struct travel as a test data column. The macro specialises a Qt template, so it
// has to stay at global scope, outside any namespace, and ahead of the first addColumn that uses
// the type.
Q_DECLARE_METATYPE(gradix::FieldViewInput)

namespace {

// A 0.5 мкм field against a 1 мкм reference, seen at x(2/1) with a fit of 0.3.
FieldViewInput Calibrated(int w, int h)
{
    // The length ratio is 0.5 / 1 = 0.5, so the whole scale is 0.5 × 2 × 0.3 = 0.3 and a 1000 ×
    // 800 field becomes 300 × 240. Where a test makes the ratio drop out as 1, the scale is 2 ×
    // 0.3 = 0.6 and the same field becomes 600 × 480. Many expected values below rest on these
    // figures.
    FieldViewInput in;
    in.fieldWidth = w;
    in.fieldHeight = h;
    in.hasMagnificationScale = true;
    in.fieldLength = ToMetres(0.5f, LengthUnit::Micrometre);
    in.refLength = ToMetres(1.0f, LengthUnit::Micrometre);
    in.zoomFactor = 2.0f;
    in.referenceFit = 0.3f;
    return in;
}

// Builds an input without calibration: the zoom alone is the scale, and lengths are counted in
// field pixels instead of metres.
FieldViewInput Plain(int w, int h, float zoom)
{
    FieldViewInput in;
    in.fieldWidth = w;
    in.fieldHeight = h;
    in.zoomFactor = zoom;
    in.referenceFit = 0.3f; // not used without a magnification scale
    return in;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row, so the two names must
// change together.
class ViewGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void fieldSize_data()
    {
        // Columns have to be declared before the first row, and the values streamed into a row
        // must match them in order and exact type. QFETCH later finds them by these names.
        QTest::addColumn<FieldViewInput>("input");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("ratio 0.5 × zoom 2 × fit 0.3") << Calibrated(1000, 800) << QSize(300, 240) << false;
        FieldViewInput line = Calibrated(1000, 800);
        // The calibration stays in place, but the line tool takes the ratio out of the product,
        // leaving 2 × 0.3 = 0.6.
        line.lineTool = true;
        QTest::newRow("line tool keeps ratio 1") << line << QSize(600, 480) << false;
        FieldViewInput noGrading = Calibrated(1000, 800);
        // The reference length is still filled in here; the flag alone must be enough to make the
        // ratio 1.
        noGrading.hasGradingScale = false;
        QTest::newRow("no grading scale") << noGrading << QSize(600, 480) << false;
        FieldViewInput zeroRef = Calibrated(1000, 800);
        // A zero length cannot be divided by, so the ratio falls back to 1 instead of growing
        // without bound.
        zeroRef.refLength = 0.0;
        QTest::newRow("reference length 0") << zeroRef << QSize(600, 480) << false;
        // A grading scale "1 пикс" (how every new scale starts): metres over a pixel count
        // drew the field 1 × 1.
        FieldViewInput pixelRef = Calibrated(1000, 800);
        pixelRef.refLength = ToMetres(1.0f, LengthUnit::Pixel);
        pixelRef.refUnit = LengthUnit::Pixel;
        QTest::newRow("grading scale in пикс") << pixelRef << QSize(600, 480) << false;
        QTest::newRow("x(1/2) without scale") << Plain(800, 600, 0.5f) << QSize(400, 300) << false;
        // The limit applies to the scaled size: 4000 × 3000 is 12,000,000 pixels, above
        // 10,000,000, so the field keeps its own 2000 × 1500 and the flag is set.
        QTest::newRow("2000x1500 at x(2/1)") << Plain(2000, 1500, 2.0f) << QSize(2000, 1500) << true;
        QTest::newRow("4000x3000 at x(1/1)") << Plain(4000, 3000, 1.0f) << QSize(4000, 3000) << true;
        // The limit itself is still allowed: 4000 × 2500 is exactly 10,000,000. The next row adds
        // one column, giving 10,002,500, and is refused.
        QTest::newRow("exactly 10,000,000") << Plain(4000, 2500, 1.0f) << QSize(4000, 2500) << false;
        QTest::newRow("one column more") << Plain(4001, 2500, 1.0f) << QSize(4001, 2500) << true;
        // 4 × 0.125 = 0.5 would truncate to 0 and is raised to 1, while 20 × 0.125 = 2.5 truncates
        // to 2.
        QTest::newRow("shrunk below a pixel") << Plain(4, 20, 0.125f) << QSize(1, 2) << false;
        FieldViewInput huge = Calibrated(1000, 800);
        // The ratio is expected to push the scaled size past the limit, so the result is the
        // field's own 1000 × 800 with the flag set.
        huge.fieldLength = ToMetres(1.0f, LengthUnit::Pixel); // a field scale in pixels against metres
        QTest::newRow("ratio beyond any size") << huge << QSize(1000, 800) << true;
    }
    void fieldSize()
    {
        QFETCH(FieldViewInput, input);
        QFETCH(QSize, size);
        QFETCH(bool, tooLarge);
        const FieldView view = ComputeFieldView(input);
        QCOMPARE(QSize(view.width, view.height), size);
        QCOMPARE(view.tooLarge, tooLarge);
        // The field view's label warns when a chosen magnification scale does not match
        // the field to the reference, or the field is drawn at its own size, and only then.
        const bool unmatched = input.hasMagnificationScale && !input.lineTool && !tooLarge
            && (!input.hasGradingScale || input.refUnit == LengthUnit::Pixel || input.refLength <= 0.0);
        const ScaleState state = DescribeScaleState(input, view);
        QCOMPARE(state.warning, unmatched || tooLarge);
        // Matched and warning exclude each other but may both be false, as with the line tool or a
        // plain zoom within the limit. In that case a reason is still required, since it may be
        // empty only for a matched view.
        QCOMPARE(state.matched, input.hasMagnificationScale && !input.lineTool && !tooLarge && !unmatched);
        QCOMPARE(state.reason.isEmpty(), state.matched);
    }
    // The length one screen pixel stands for on each side, and the reason when they differ.
    void scaleState_data()
    {
        QTest::addColumn<FieldViewInput>("input");
        QTest::addColumn<double>("fieldMetres");
        QTest::addColumn<double>("referenceMetres");
        QTest::addColumn<QString>("reason");
        // 1 мкм reference pixels at zoom 2 × fit 0.3: 1/0.6 мкм a screen pixel on both sides.
        QTest::newRow("matched") << Calibrated(1000, 800) << 1e-6 / 0.6 << 1e-6 / 0.6 << QString();
        FieldViewInput pixelRef = Calibrated(1000, 800);
        pixelRef.refLength = 1.0;
        pixelRef.refUnit = LengthUnit::Pixel;
        pixelRef.gradingScaleName = QStringLiteral("Зерно");
        // With the ratio at 1 the field side is 0.5 мкм over 2 × 0.3. The reference side has no
        // length in metres, which is reported as 0.
        QTest::newRow("grading scale in пикс") << pixelRef << 0.5e-6 / 0.6 << 0.0
                                               << QStringLiteral("Шкала «Зерно» откалибрована в пикселях");
        FieldViewInput unknown = Plain(800, 600, 1.0f);
        // Just the name is set and hasMagnificationScale is left alone, so the view is computed as
        // uncalibrated and the name serves the explanation.
        unknown.unusableMagnificationName = QStringLiteral("x400");
        QTest::newRow("magnification scale of unknown unit")
            << unknown << 0.0 << 0.0 << QStringLiteral("Масштаб «x400» не применяется: его единица длины неизвестна");
        // At 12,000,000 pixels this field is over the limit as well, yet the reason must still
        // mention the scale that was set aside.
        FieldViewInput aside = Plain(4000, 3000, 1.0f);
        aside.magnificationSetAsideName = QStringLiteral("x400");
        QTest::newRow("set aside for an oversized field")
            << aside << 0.0 << 0.0 << QStringLiteral("масштаб «x400» снят для этого поля");
        QTest::newRow("no magnification scale") << Plain(800, 600, 1.0f) << 0.0 << 0.0 << QStringLiteral("Масштаб не задан");
    }
    void scaleState()
    {
        QFETCH(FieldViewInput, input);
        QFETCH(double, fieldMetres);
        QFETCH(double, referenceMetres);
        QFETCH(QString, reason);
        const ScaleState state = DescribeScaleState(input, ComputeFieldView(input));
        // The tolerance is relative, because the lengths are around 1e-6 and a fixed margin would
        // hide large errors. For an expected 0 it shrinks to 0, so those rows demand an exact
        // zero.
        QVERIFY2(qAbs(state.fieldMetresPerScreenPixel - fieldMetres) <= 1e-6 * fieldMetres,
                 qPrintable(QString::number(state.fieldMetresPerScreenPixel)));
        QVERIFY2(qAbs(state.referenceMetresPerScreenPixel - referenceMetres) <= 1e-6 * referenceMetres,
                 qPrintable(QString::number(state.referenceMetresPerScreenPixel)));
        // Any string contains the empty string, so a row that expects no reason needs its own
        // check. The other rows look for a fragment and leave the rest of the wording free.
        QVERIFY2(reason.isEmpty() ? state.reason.isEmpty() : state.reason.contains(reason), qPrintable(state.reason));
    }
    void calibratedViewQuantities()
    {
        const FieldView view = ComputeFieldView(Calibrated(1000, 800));
        QVERIFY(qFuzzyCompare(double(view.ratio), 0.5));
        QCOMPARE(view.fit, 0.3f);
        // The division is in metres here: 100 мкм is 1e-4. An uncalibrated view gives it in field
        // pixels instead.
        QVERIFY(qFuzzyCompare(view.barDivision, 1e-4f));
        // One view pixel shows 0.5 мкм / (0.5 × 2 × 0.3).
        QVERIFY(qFuzzyCompare(view.screenLength, float(0.5e-6 / 0.3)));
        QVERIFY(qFuzzyCompare(view.fieldMicronsPerPixel, 0.5));
        // 100 мкм divisions are 60 view pixels apart (trunc may give 59 or 60).
        const int step = ScaleBarStep(view.barDivision, view.screenLength);
        QVERIFY(step == 59 || step == 60);
    }
    void plainViewQuantities()
    {
        FieldViewInput in = Plain(800, 600, 0.5f);
        in.divisionValue = 100.0;
        const FieldView view = ComputeFieldView(in);
        QCOMPARE(view.fit, 1.0f);
        QCOMPARE(view.barDivision, 100.0f);
        // At half size one view pixel covers two field pixels, hence 100 / 2 = 50 for the tick
        // step below.
        QCOMPARE(view.screenLength, 2.0f);
        QCOMPARE(view.fieldMicronsPerPixel, 0.0);
        // A division of 100 at x(1/2) puts the ticks 50 view pixels apart.
        QCOMPARE(ScaleBarStep(view.barDivision, view.screenLength), 50);
    }
    void tooLargeCountsFieldPixels()
    {
        // Drawn at its own size, one view pixel is one field pixel whatever was asked.
        for (const FieldViewInput &in : {Plain(2000, 1500, 2.0f), Calibrated(20000, 10000)}) {
            const FieldView view = ComputeFieldView(in);
            QVERIFY(view.tooLarge);
            QCOMPARE(view.screenLength, 1.0f);
            QCOMPARE(view.barDivision, 100.0f);
            QCOMPARE(view.fieldMicronsPerPixel, 0.0);
        }
    }

    // «По размеру окна»: the whole field in the view, the limiting side exactly, whatever
    // the zoom, the match to the reference or the pixel limit asked otherwise.
    void fittedIntoView_data()
    {
        QTest::addColumn<QSize>("field");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide field, width limits") << QSize(4000, 3000) << QSize(500, 500) << false << QSize(500, 375);
        QTest::newRow("tall field, height limits") << QSize(3000, 4000) << QSize(500, 500) << false << QSize(375, 500);
        QTest::newRow("same proportions") << QSize(1600, 1200) << QSize(800, 600) << true << QSize(800, 600);
        // The height limits: 320 × 500 / 240 = 666.67, truncated to 666. Fitting may enlarge a
        // field as well as shrink it.
        QTest::newRow("small field enlarged") << QSize(320, 240) << QSize(1000, 500) << true << QSize(666, 500);
        // 700/3 is not a float: integer arithmetic keeps the limiting side whole.
        QTest::newRow("odd quotient") << QSize(3, 7) << QSize(700, 700) << false << QSize(300, 700);
        // 2 × 500 / 10000 = 0.1 would vanish, so the short side is held at one pixel.
        QTest::newRow("needle shrunk to a pixel") << QSize(10000, 2) << QSize(500, 400) << false << QSize(500, 1);
        QTest::newRow("above the pixel limit at its zoom") << QSize(4000, 3000) << QSize(600, 400) << false
                                                         << QSize(533, 400);
        // Filling the box would take 25,000,000 pixels. The side stops at 3162, since 3162² =
        // 9,998,244 is within the limit and 3163² = 10,004,569 is not.
        QTest::newRow("a view beyond the pixel limit") << QSize(1000, 1000) << QSize(5000, 5000) << false
                                                       << QSize(3162, 3162);
    }
    void fittedIntoView()
    {
        QFETCH(QSize, field);
        QFETCH(QSize, box);
        QFETCH(bool, calibrated);
        QFETCH(QSize, size);
        FieldViewInput in = calibrated ? Calibrated(field.width(), field.height())
                                       : Plain(field.width(), field.height(), 2.0f);
        in.fitInto = box;
        const FieldView view = ComputeFieldView(in);
        QCOMPARE(QSize(view.width, view.height), size);
        QVERIFY(view.fitted);
        QVERIFY(!view.tooLarge);
        QVERIFY(view.width <= box.width() && view.height <= box.height());
        // The scale is the limiting side's: the other side was truncated from it.
        const long double scale = std::max(static_cast<long double>(size.width()) / field.width(),
                                           static_cast<long double>(size.height()) / field.height());
        QCOMPARE(double(view.scale), double(scale));
        // One view pixel shows the field's length per pixel over that scale (field pixels
        // without a magnification scale), so the scale bar measures the fitted field.
        const double fieldLength = calibrated ? in.fieldLength : 1.0;
        // Dividing the two gives a relative error, which suits both cases: about 1e-6 metres with
        // calibration, whole field pixels without it.
        QVERIFY(qAbs(double(view.screenLength) / double(fieldLength / scale) - 1.0) < 1e-6); // single precision
        QCOMPARE(view.barDivision, calibrated ? float(1e-4) : 100.0f);
        const ScaleState state = DescribeScaleState(in, view);
        // Fitting gives up the match to the reference by choice, so it is reported as unmatched
        // without a warning, and the reason names the mode.
        QVERIFY(!state.matched);
        QVERIFY(!state.warning);
        QVERIFY2(state.reason.contains(QStringLiteral("По размеру окна")), qPrintable(state.reason));
    }
    void emptyFitBoxKeepsTheZoom()
    {
        FieldViewInput in = Calibrated(1000, 800);
        // One zero side is enough to make the box unusable. The view then falls back to the
        // ordinary 0.3 scale.
        in.fitInto = QSize(0, 300);
        const FieldView view = ComputeFieldView(in);
        QVERIFY(!view.fitted);
        QCOMPARE(QSize(view.width, view.height), QSize(300, 240));
    }

    void centring_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("scroll");
        // Spare room is split in half: (500 - 300) / 2 = 100. The remembered position 40 has no
        // effect when nothing can scroll.
        QTest::newRow("narrower: centred") << 500 << 300 << false << 40 << 100 << 0;
        QTest::newRow("odd difference truncates") << 500 << 301 << true << 0 << 99 << 0;
        QTest::newRow("equal: no offset") << 500 << 500 << true << 0 << 0 << 0;
        // The overhang is 901 - 500 = 401, and half of it truncates to 200. The centre flag
        // overrides the remembered 7.
        QTest::newRow("wider, centre") << 500 << 901 << true << 7 << 0 << 200;
        QTest::newRow("wider, keep position") << 500 << 900 << false << 150 << 0 << 150;
        // The remembered position is clamped to the range from 0 to the overhang, here 900 - 500 =
        // 400; the next row covers the lower end.
        QTest::newRow("position beyond range") << 500 << 900 << false << 1000 << 0 << 400;
        QTest::newRow("negative position") << 500 << 900 << false << -5 << 0 << 0;
    }
    void centring()
    {
        QFETCH(int, client);
        QFETCH(int, size);
        QFETCH(bool, centre);
        QFETCH(int, remembered);
        QFETCH(int, offset);
        QFETCH(int, scroll);
        const AxisPlacement p = CentreAxis(client, size, centre, remembered);
        QCOMPARE(p.offset, offset);
        QCOMPARE(p.scrollPosition, scroll);
    }

    void referenceView_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("reference");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<float>("fit");
        QTest::addColumn<QSize>("size");
        // Six pixels of each panel side are kept free, leaving 400 × 300. The fit is the smaller
        // of 400 / 400 and 300 / 200, so 1.
        QTest::newRow("width limits") << QSize(406, 306) << QSize(400, 200) << 1.0f << 1.0f << QSize(400, 200);
        // Zoom multiplies the drawn size but leaves the reported fit alone, and the picture may
        // outgrow the panel.
        QTest::newRow("zoomed") << QSize(406, 306) << QSize(400, 200) << 2.0f << 1.0f << QSize(800, 400);
        QTest::newRow("height limits") << QSize(1006, 306) << QSize(400, 200) << 1.0f << 1.5f << QSize(600, 300);
        QTest::newRow("large picture") << QSize(806, 606) << QSize(4000, 3000) << 0.125f << 0.2f << QSize(100, 75);
        // 700 / 300 as a float is slightly below 7/3, so 300 times it is just under 700 and
        // truncates to 699. Multiplying in single precision would round back to 700 and break this
        // row.
        QTest::newRow("single-precision fit truncates")
            << QSize(706, 706) << QSize(300, 300) << 1.0f << float(700.0 / 300.0) << QSize(699, 699);
        // Taking the margin off 4 would go negative, so the room is held at one pixel: 1 / 10 =
        // 0.1, and 10 × 0.1 gives a 1 × 1 picture.
        QTest::newRow("panel below the margin") << QSize(4, 4) << QSize(10, 10) << 1.0f << 0.1f << QSize(1, 1);
        // An empty picture must not be divided by; it gets a fit of 1 and stays 0 × 0.
        QTest::newRow("no picture") << QSize(400, 300) << QSize(0, 0) << 1.0f << 1.0f << QSize(0, 0);
    }
    void referenceView()
    {
        QFETCH(QSize, panel);
        QFETCH(QSize, reference);
        QFETCH(float, zoom);
        QFETCH(float, fit);
        QFETCH(QSize, size);
        const ReferenceView view = ComputeReferenceView(panel.width(), panel.height(),
                                                        reference.width(), reference.height(), zoom);
        QCOMPARE(view.fit, fit);
        QCOMPARE(QSize(view.width, view.height), size);
    }

    void stripGlyph_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("glyph");
        // The long side is scaled to 70, but 70 / 200 as a float lies just under 0.35, so both
        // sides truncate one lower, to 69 and 34. Factors that are exact, such as 0.5 for 140x70,
        // reach the full 70.
        QTest::newRow("200x100") << QSize(200, 100) << QSize(69, 34);
        QTest::newRow("100x300") << QSize(100, 300) << QSize(23, 70);
        QTest::newRow("640x480") << QSize(640, 480) << QSize(70, 52);
        QTest::newRow("100x100") << QSize(100, 100) << QSize(69, 69);
        QTest::newRow("140x70") << QSize(140, 70) << QSize(70, 35);
        QTest::newRow("10x10 enlarged") << QSize(10, 10) << QSize(70, 70);
        // 3 × 70 / 4000 is about 0.05 and truncates to 0. Unlike the field view, a glyph side is
        // not raised to one pixel, so callers can receive a zero height.
        QTest::newRow("4000x3") << QSize(4000, 3) << QSize(70, 0);
        QTest::newRow("empty") << QSize(0, 10) << QSize(0, 0);
    }
    void stripGlyph()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, glyph);
        QCOMPARE(StripGlyphSize(picture.width(), picture.height()), glyph);
    }
};

// Runs the tests without a GUI application, which is enough because they use numbers and core
// types such as QSize. The moc include that follows is needed because the Q_OBJECT class is
// defined in a source file, not a header.
QTEST_GUILESS_MAIN(ViewGeometryTest)
#include "test_view_geometry.moc"
