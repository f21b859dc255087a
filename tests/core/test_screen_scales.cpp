// The status bar's word on the two views: the warning shows exactly when the field and the
// reference are not drawn at one length per screen pixel.
#include "measure/screen_scales.h"

#include <QtTest>
#include <cmath>

using namespace gradix;

class ScreenScalesTest : public QObject {
    Q_OBJECT
private slots:
    void warningExactlyWhenLengthsDiffer_data()
    {
        QTest::addColumn<bool>("magnification");
        QTest::addColumn<double>("fieldMicrons");
        QTest::addColumn<int>("refUnit");
        QTest::addColumn<double>("refLength");
        QTest::addColumn<bool>("lineTool");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QString>("warning"); // a part of it, empty when none

        QTest::newRow("matched") << true << 0.5 << int(LengthUnit::Micrometre) << 1.0 << false << 1.0f << QString();
        QTest::newRow("matched at another zoom") << true << 2.0 << int(LengthUnit::Nanometre) << 300.0 << false << 2.0f
                                                 << QString();
        QTest::newRow("no magnification scale") << false << 0.0 << int(LengthUnit::Micrometre) << 1.0 << false << 1.0f
                                                << "Масштаб не задан";
        QTest::newRow("reference in pixels") << true << 0.5 << int(LengthUnit::Pixel) << 1.0 << false << 1.0f
                                             << "единицах длины";
        QTest::newRow("line tool shows the field unmatched")
            << true << 0.5 << int(LengthUnit::Micrometre) << 1.0 << true << 1.0f << "разном масштабе";
        QTest::newRow("line tool with equal lengths matches")
            << true << 1.0 << int(LengthUnit::Micrometre) << 1.0 << true << 1.0f << QString();
        // A magnification scale of zero length matches nothing; a calibration beyond single
        // precision states no length.
        QTest::newRow("magnification scale of zero length")
            << true << 0.0 << int(LengthUnit::Micrometre) << 1.0 << false << 1.0f << "разном масштабе";
        QTest::newRow("reference length beyond single precision")
            << true << 0.5 << int(LengthUnit::Micrometre) << 1e39 << false << 1.0f << "единицах длины";
    }

    void warningExactlyWhenLengthsDiffer()
    {
        QFETCH(bool, magnification);
        QFETCH(double, fieldMicrons);
        QFETCH(int, refUnit);
        QFETCH(double, refLength);
        QFETCH(bool, lineTool);
        QFETCH(float, zoom);
        QFETCH(QString, warning);
        FieldViewInput input;
        input.fieldWidth = 400;
        input.fieldHeight = 300;
        input.hasMagnificationScale = magnification;
        input.fieldLength = fieldMicrons * 1e-6;
        input.refUnit = LengthUnit(refUnit);
        input.refLength = ToMetres(float(refLength), input.refUnit);
        input.lineTool = lineTool;
        input.zoomFactor = zoom;
        input.referenceFit = 0.3f;
        const ScreenScales scales = CompareScreenScales(input, ComputeFieldView(input));
        if (warning.isEmpty()) {
            QCOMPARE(scales.warning, QString());
            QVERIFY(scales.fieldMetres && scales.referenceMetres);
            QVERIFY(std::abs(*scales.fieldMetres / *scales.referenceMetres - 1.0) < 1e-6);
        } else {
            QVERIFY2(scales.warning.contains(warning), qPrintable(scales.warning));
            QVERIFY(!scales.fieldMetres || !scales.referenceMetres
                    || std::abs(*scales.fieldMetres / *scales.referenceMetres - 1.0) >= 1e-6);
        }
    }

    // A fitted field no longer matches the reference: the warning says so, unless the fit
    // happens to give the reference's length per screen pixel.
    void fittedFieldIsComparedAsDrawn()
    {
        FieldViewInput input;
        input.fieldWidth = 400;
        input.fieldHeight = 300;
        input.hasMagnificationScale = true;
        input.fieldLength = 0.5e-6;
        input.refUnit = LengthUnit::Micrometre;
        input.refLength = 1e-6;
        input.zoomFactor = 1.0f;
        input.referenceFit = 0.5f;
        input.fitInto = QSize(800, 800); // scale 2: 0.25 мкм a screen pixel against 2 мкм
        ScreenScales scales = CompareScreenScales(input, ComputeFieldView(input));
        QVERIFY(scales.fieldMetres && scales.referenceMetres);
        // The field's length comes from a single-precision screen length.
        QVERIFY(std::abs(*scales.fieldMetres / 0.25e-6 - 1.0) < 1e-6);
        QVERIFY(std::abs(*scales.referenceMetres / 2e-6 - 1.0) < 1e-6);
        QVERIFY2(scales.warning.contains(QStringLiteral("По размеру окна")), qPrintable(scales.warning));
        input.fitInto = QSize(100, 100); // scale 0.25: 2 мкм a screen pixel on both sides
        scales = CompareScreenScales(input, ComputeFieldView(input));
        QCOMPARE(scales.warning, QString());
    }

    void lengthTexts()
    {
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LengthPerPixelText(0.52e-6).contains(QStringLiteral("мкм/пикс")), true);
        QCOMPARE(LengthPerPixelText(3.3e-9).contains(QStringLiteral("нм/пикс")), true);
        QCOMPARE(LengthPerPixelText(2e-3).contains(QStringLiteral("мм/пикс")), true);
    }
};

QTEST_GUILESS_MAIN(ScreenScalesTest)
#include "test_screen_scales.moc"
