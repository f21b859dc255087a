#include "measure/length_unit.h"
#include "measure/measurement.h"

#include <QtTest>

using namespace gradix;

namespace {

// 0.5 мкм per field pixel against a grading scale of 1.0 мкм per reference pixel.
LineMeasurementInput Calibrated()
{
    LineMeasurementInput in;
    in.hasMagnificationScale = true;
    in.fieldPixelSize = 0.5;
    in.fieldUnit = LengthUnit::Micrometre;
    in.refPixelSize = 1.0f;
    in.refUnit = LengthUnit::Micrometre;
    in.refCalibrationValue = 1.0;
    in.refCalibrationUnit = LengthUnit::Micrometre;
    in.zoomFactor = 2.0f;
    in.referenceFit = 0.5f;
    in.start = QPoint(0, 0);
    in.end = QPoint(100, 0);
    return in;
}

} // namespace

class MeasurementTest : public QObject {
    Q_OBJECT
private slots:
    void withoutMagnificationScaleTheScreenLengthCounts_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::newRow("x(1/8)") << 0.125f;
        QTest::newRow("x(1/1)") << 1.0f;
        QTest::newRow("x(2/1)") << 2.0f;
    }
    void withoutMagnificationScaleTheScreenLengthCounts()
    {
        QFETCH(float, zoom);
        LineMeasurementInput in;
        in.start = QPoint(10, 10);
        in.end = QPoint(40, 50);
        in.zoomFactor = zoom;
        in.referenceFit = 0.3f;
        const LineMeasurement m = MeasureLine(in);
        QCOMPARE(m.length, 50.0f);
        QCOMPARE(m.unit, QStringLiteral("пикс"));
        QCOMPARE(m.text, QStringLiteral("Измеренная длина  50.0 пикс"));
    }
    // A field fitted into the window is measured at its own size: the fit's scale takes
    // the place of zoom × fit, and a length without a magnification scale is in field pixels.
    void fittedFieldMeasuresFullSize()
    {
        LineMeasurementInput plain;
        plain.start = QPoint(10, 10);
        plain.end = QPoint(40, 50); // 50 view pixels
        plain.zoomFactor = 2.0f;
        plain.fittedScale = 0.25;
        QCOMPARE(MeasureLine(plain).text, QStringLiteral("Измеренная длина 200.0 пикс"));

        LineMeasurementInput scaled = Calibrated(); // 100 view pixels, 0.5 мкм a field pixel
        scaled.fittedScale = 0.5;                   // 200 field pixels: 100 мкм
        QCOMPARE(MeasureLine(scaled).text, QStringLiteral("Измеренная длина 100.0 мкм"));
        scaled.refUnit = LengthUnit::Pixel;         // the magnification scale alone converts
        QCOMPARE(MeasureLine(scaled).text, QStringLiteral("Измеренная длина 100.0 мкм"));
    }
    void clickWithoutMoving()
    {
        LineMeasurementInput in;
        in.start = in.end = QPoint(7, 9);
        QCOMPARE(MeasureLine(in).text, QStringLiteral("Измеренная длина   0.0 пикс"));
        LineMeasurementInput scaled = Calibrated();
        scaled.end = scaled.start;
        QCOMPARE(MeasureLine(scaled).text, QStringLiteral("Измеренная длина   0.0 мкм"));
    }
    void lengthInGradingScaleUnit_data()
    {
        QTest::addColumn<double>("fieldSize");
        QTest::addColumn<int>("fieldUnit");
        QTest::addColumn<float>("refSize");
        QTest::addColumn<int>("refUnit");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<float>("fit");
        QTest::addColumn<QString>("text");
        // 100 × 1.0 × 0.5 / (2 × 0.5) = 50
        QTest::newRow("0.5 мкм field, 1 мкм reference")
            << 0.5 << 3 << 1.0f << 3 << 2.0f << 0.5f << QStringLiteral("Измеренная длина  50.0 мкм");
        // Field in нм, reference in мкм: 100 × 2 × (250e-9 / 2e-6) / 0.25 = 100 мкм
        QTest::newRow("mixed units")
            << 250.0 << 2 << 2.0f << 3 << 0.5f << 0.5f << QStringLiteral("Измеренная длина 100.0 мкм");
        // Reference in мм: 100 × 0.01 × (0.5e-6 / 1e-5) / 0.5 = 0.1 мм
        QTest::newRow("reference in мм")
            << 0.5 << 3 << 0.01f << 4 << 0.5f << 1.0f << QStringLiteral("Измеренная длина   0.1 мм");
    }
    void lengthInGradingScaleUnit()
    {
        QFETCH(double, fieldSize);
        QFETCH(int, fieldUnit);
        QFETCH(float, refSize);
        QFETCH(int, refUnit);
        QFETCH(float, zoom);
        QFETCH(float, fit);
        QFETCH(QString, text);
        LineMeasurementInput in = Calibrated();
        in.fieldPixelSize = fieldSize;
        in.fieldUnit = UnitFromStored(fieldUnit);
        in.refPixelSize = refSize;
        in.refUnit = UnitFromStored(refUnit);
        in.refCalibrationValue = refSize;
        in.refCalibrationUnit = UnitFromStored(refUnit);
        in.zoomFactor = zoom;
        in.referenceFit = fit;
        QCOMPARE(MeasureLine(in).text, text);
    }
    void singlePrecisionLength()
    {
        LineMeasurementInput in = Calibrated();
        in.end = QPoint(3, 4);
        const LineMeasurement m = MeasureLine(in);
        QCOMPARE(m.length, 2.5f);
        QCOMPARE(m.unit, QStringLiteral("мкм"));
        QCOMPARE(LineLengthInViewPixels(QPoint(0, 0), QPoint(1, 1)), 1.41421354f);
        QCOMPARE(LineLengthInViewPixels(QPoint(-5, 2), QPoint(-2, -2)), 5.0f);
    }

    // Without a usable grading scale the magnification scale alone gives the length:
    // 100 view pixels at zoom 1 × fit 0.5 are 200 field pixels of 0.002 мм = 0.4 мм.
    void fallsBackToMagnificationScale_data()
    {
        QTest::addColumn<bool>("hasGradingScale");
        QTest::addColumn<float>("refSize");
        QTest::addColumn<double>("calibration");
        QTest::addColumn<int>("refUnit");
        QTest::newRow("no grading scale") << false << 0.0f << 1.0 << 3;
        // Every new grading scale starts "1 пикс": no length, not 1 metre per pixel.
        QTest::newRow("grading scale in пикс") << true << 1.0f << 1.0 << 0;
        QTest::newRow("grading scale in an unknown unit") << true << 1.0f << 1.0 << 9;
        QTest::newRow("pixel size 0") << true << 0.0f << 0.0 << 3;
        QTest::newRow("calibration 0") << true << 1.0f << 0.0 << 3;
        QTest::newRow("negative pixel size") << true << -1.0f << -1.0 << 3;
    }
    void fallsBackToMagnificationScale()
    {
        QFETCH(bool, hasGradingScale);
        QFETCH(float, refSize);
        QFETCH(double, calibration);
        QFETCH(int, refUnit);
        LineMeasurementInput in = Calibrated();
        in.hasGradingScale = hasGradingScale;
        in.refPixelSize = refSize;
        in.refCalibrationValue = calibration;
        in.refUnit = UnitFromStored(refUnit);
        in.refCalibrationUnit = UnitFromStored(refUnit);
        in.fieldPixelSize = 0.002;
        in.fieldUnit = LengthUnit::Millimetre;
        in.zoomFactor = 1.0f;
        in.referenceFit = 0.5f;
        const LineMeasurement m = MeasureLine(in);
        QCOMPARE(m.unit, QStringLiteral("мм"));
        QCOMPARE(m.text, QStringLiteral("Измеренная длина   0.4 мм"));
    }
    void nothingUsableReportsViewPixels()
    {
        LineMeasurementInput in = Calibrated();
        in.hasGradingScale = false;
        in.fieldPixelSize = 0.0;
        QCOMPARE(MeasureLine(in).text, QStringLiteral("Измеренная длина 100.0 пикс"));
        in = Calibrated();
        in.referenceFit = 0.0f;
        QCOMPARE(MeasureLine(in).text, QStringLiteral("Измеренная длина 100.0 пикс"));
    }
    void textFormat_data()
    {
        QTest::addColumn<float>("length");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded to five") << 3.14f << QStringLiteral("Измеренная длина   3.1 нм");
        QTest::newRow("wider than five") << 12345.67f << QStringLiteral("Измеренная длина 12345.7 нм");
        QTest::newRow("negative") << -1.5f << QStringLiteral("Измеренная длина  -1.5 нм");
    }
    void textFormat()
    {
        QFETCH(float, length);
        QFETCH(QString, text);
        QCOMPARE(MeasurementText(length, UnitLabel(LengthUnit::Nanometre)), text);
    }
};

QTEST_GUILESS_MAIN(MeasurementTest)
#include "test_measurement.moc"
