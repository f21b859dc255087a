// The status bar's cursor position: the view stretches the whole field over itself, so a
// view pixel maps to a field pixel by the ratio of their sizes; a magnification scale in a
// unit of length adds the calibrated position.
#include "measure/screen_scales.h"

#include <QtTest>

using namespace gradix;

namespace {
MagnificationScale Scale(double pixelSize, LengthUnit unit)
{
    MagnificationScale scale;
    scale.Name = QStringLiteral("x100");
    scale.PixelSize = pixelSize;
    scale.Unit = unit;
    return scale;
}
} // namespace

class CursorPositionTest : public QObject {
    Q_OBJECT
private slots:
    void positionText_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("expected"); // with a period for the decimal point

        const QSize half(200, 100); // a 400 × 200 field drawn at half its size
        QTest::newRow("pixels only") << QPoint(50, 25) << half << false << int(LengthUnit::Micrometre)
                                     << QStringLiteral("x 100, y 50 пикс");
        QTest::newRow("calibrated") << QPoint(50, 25) << half << true << int(LengthUnit::Micrometre)
                                    << QStringLiteral("x 100, y 50 пикс · 50.0; 25.0 мкм");
        QTest::newRow("a scale in pixels adds nothing")
            << QPoint(50, 25) << half << true << int(LengthUnit::Pixel) << QStringLiteral("x 100, y 50 пикс");
        QTest::newRow("enlarged view truncates") << QPoint(799, 399) << QSize(800, 400) << false
                                                 << int(LengthUnit::Micrometre) << QStringLiteral("x 399, y 199 пикс");
        QTest::newRow("last pixel") << QPoint(199, 99) << half << false << int(LengthUnit::Micrometre)
                                    << QStringLiteral("x 398, y 198 пикс");
        QTest::newRow("right of the field") << QPoint(200, 10) << half << true << int(LengthUnit::Micrometre) << QString();
        QTest::newRow("above the field") << QPoint(10, -1) << half << true << int(LengthUnit::Micrometre) << QString();
        QTest::newRow("empty view") << QPoint(0, 0) << QSize(0, 100) << true << int(LengthUnit::Micrometre) << QString();
    }

    void positionText()
    {
        QFETCH(QPoint, point);
        QFETCH(QSize, view);
        QFETCH(bool, scaled);
        QFETCH(int, unit);
        QFETCH(QString, expected);
        const std::optional<MagnificationScale> scale =
            scaled ? std::optional<MagnificationScale>(Scale(0.5, LengthUnit(unit))) : std::nullopt;
        expected.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        QCOMPARE(CursorPositionText(point, view, QSize(400, 200), scale), expected);
    }
};

QTEST_GUILESS_MAIN(CursorPositionTest)
#include "test_cursor_position.moc"
