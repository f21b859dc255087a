/*
 * Checks the binary layouts of four settings files (magnification scales, scale bar, capture and
 * camera) and how loading treats missing, damaged and odd ones. Helpers build each file byte by
 * byte, so that a reader and a writer sharing the same mistake cannot agree with each other
 * unnoticed. The tests write these bytes into one temporary folder, load them into an object
 * preset to other values, and compare fields or the bytes written back. A missing file counts as
 * success and is reported through a flag or by defaults, while a refused file has to leave the
 * object unchanged and be named in the message.
 */
#include "capture/capture_settings.h"
#include "measure/magnification_scales.h"
#include "measure/scale_bar_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace gradix;

namespace {

// Little-endian fields written by hand, independently of the writers under test.
void putI32(QByteArray &b, int offset, int32_t v) { qToLittleEndian(v, b.data() + offset); }
// Copies the bits into an integer first, because the byte order conversion is then done on a plain
// 64-bit value. The bit pattern survives unchanged, which the NaN and infinity rows need.
void putF64(QByteArray &b, int offset, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian(bits, b.data() + offset);
}
int32_t getI32(const QByteArray &b, int offset) { return qFromLittleEndian<int32_t>(b.constData() + offset); }

// Replaces a file of the same name, so data rows can reuse one path. The file is closed on return,
// and the buffered bytes are then on their way to disk before the caller loads it.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// size or the content.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Data/data.mst" with two scales "Объектив 10" (0.35 мкм) and "Объектив 40" (87.5 нм),
// the second selected; a stale third record is unterminated and has no valid unit.
int scaleAt(int i) { return 8 + i * 96; }
// The size is an 8-byte header (count, selection) plus 100 records of 96 bytes, 9608 in all. In a
// record the name takes 80 bytes, the pixel size is at 80 and the unit at 88. The second record
// thus starts at 104, with its pixel size at 184 and its unit at 192.
QByteArray handMadeScales()
{
    QByteArray b(9608, '\0');
    putI32(b, 0, 2);
    putI32(b, 4, 2);
    // Eleven bytes replace eleven, so the array keeps its length and the zeros after them end the
    // name. A different count here would shift every later record.
    b.replace(scaleAt(0), 11, "\xCE\xE1\xFA\xE5\xEA\xF2\xE8\xE2 10");
    putF64(b, scaleAt(0) + 80, 0.35);
    putI32(b, scaleAt(0) + 88, 3);
    b.replace(scaleAt(1), 11, "\xCE\xE1\xFA\xE5\xEA\xF2\xE8\xE2 40");
    putF64(b, scaleAt(1) + 80, 87.5);
    putI32(b, scaleAt(1) + 88, 2);
    // All 80 bytes are filled, leaving no terminator. With the count at 2 this record is not in
    // use, so the file must still load.
    b.replace(scaleAt(2), 80, QByteArray(80, 's'));
    putI32(b, scaleAt(2) + 88, 99);
    return b;
}

// "Config/Grid.data": a grid of 2.5 мм divisions in (10, 20, 30).
QByteArray handMadeGrid()
{
    QByteArray b(24, '\0');
    // The kind takes one byte and the value starts at 8. Bytes 1 to 7 and byte 23 stay zero, and
    // ToBytes must write them as zero too, since the whole array is compared.
    b[0] = 3;
    putF64(b, 8, 2.5);
    putI32(b, 16, 4);
    b[20] = 10;
    b[21] = 20;
    b[22] = char(30);
    return b;
}

// "Config/Capture.cfg" with every field away from its default.
QByteArray handMadeCapture()
{
    QByteArray b(40, '\0');
    putI32(b, 0, 1);   // device
    putI32(b, 4, 2);   // frame size
    putI32(b, 8, 0);   // input
    putI32(b, 12, 3);  // TV standard
    putI32(b, 16, 2);  // preview 25 %
    putI32(b, 20, 3);  // save 10 %
    b[24] = 0;         // auto-numbering off
    b[25] = 1;         // mark shown
    putI32(b, 28, 7);  // mark step
    b[32] = 1;         // crop on
    putI32(b, 36, 30); // crop width
    return b;
}

// Compares only the records below Count, so leftovers beyond the list do not matter. Pixel sizes
// are compared with ==, without tolerance.
bool sameScales(const MagnificationScaleTable &a, const MagnificationScaleTable &b)
{
    if (a.Count != b.Count || a.SelectedIndex != b.SelectedIndex) return false;
    for (int i = 0; i < a.Count; ++i) {
        const MagnificationScale &x = a.Scales[size_t(i)], &y = b.Scales[size_t(i)];
        if (x.Name != y.Name || x.PixelSize != y.PixelSize || x.Unit != y.Unit) return false;
    }
    return true;
}

// Two settings are equal here when their stored forms are, so the comparison goes as far as
// ToBytes does.
bool sameCapture(const CaptureSettings &a, const CaptureSettings &b) { return a.ToBytes() == b.ToBytes(); }

} // namespace

// Qt Test runs the private slots as tests, in the order declared, and a slot ending in _data
// supplies the rows for its namesake. The file helper sits outside the slots section so that it is
// not taken for a test.
class SettingsRecordsTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and removes the folder with it. The tests share it, so file
    // names are kept apart; the "none" names must never be written, since tests rely on their
    // absence.
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Runs once before the other tests; if it fails, Qt Test skips them instead of letting each
    // fail on its paths.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // ---- magnification scales ----

    void scalesMissingFile()
    {
        MagnificationScaleTable t;
        // Preset to nonzero values to tell the two fields apart: a missing file empties the list
        // but leaves the selection at 3.
        t.Count = 5;
        t.SelectedIndex = 3;
        bool missing = false;
        QVERIFY(t.Load(file(QStringLiteral("none.mst")), &missing));
        QVERIFY(missing);
        QCOMPARE(t.Count, 0);
        QCOMPARE(t.SelectedIndex, 3);
    }

    void scalesFreshFile()
    {
        const MagnificationScaleTable t;
        QVERIFY(t.Save(file(QStringLiteral("fresh.mst"))));
        const QByteArray b = readBytes(file(QStringLiteral("fresh.mst")));
        // The file has its full size even with no scales in the list, as unused records are
        // written too.
        QCOMPARE(b.size(), 9608);
        QCOMPARE(getI32(b, 0), 0);
        QCOMPARE(getI32(b, 4), 0);
    }

    void scalesHandMadeFile()
    {
        QVERIFY(writeBytes(file(QStringLiteral("hand.mst")), handMadeScales()));
        MagnificationScaleTable t;
        // Starts as the opposite of the expected result, so Load has to set it to false itself.
        bool missing = true;
        const Outcome o = t.Load(file(QStringLiteral("hand.mst")), &missing);
        QVERIFY2(o, qPrintable(o.message()));
        QVERIFY(!missing);
        QCOMPARE(t.Count, 2);
        // The selection counts from one: 2 stands for the second scale, which is Scales[1].
        QCOMPARE(t.SelectedIndex, 2);
        QCOMPARE(t.Scales[0].Name, QStringLiteral("Объектив 10"));
        // QCOMPARE allows doubles a tiny relative difference; the byte comparison at the end of
        // this test is the exact one.
        QCOMPARE(t.Scales[0].PixelSize, 0.35);
        QCOMPARE(t.Scales[0].Unit, LengthUnit::Micrometre);
        QCOMPARE(t.Scales[1].Name, QStringLiteral("Объектив 40"));
        QCOMPARE(t.Scales[1].PixelSize, 87.5);
        QCOMPARE(t.Scales[1].Unit, LengthUnit::Nanometre);
        // Written again, the records in use come back byte for byte.
        QCOMPARE(t.ToBytes().left(scaleAt(2)), handMadeScales().left(scaleAt(2)));
    }

    void scalesRoundTripOfAFullTable()
    {
        MagnificationScaleTable t;
        // 100 is the most the file has room for; a stored count of 101 is refused.
        t.Count = 100;
        t.SelectedIndex = 250; // beyond the list: kept, and then selects nothing
        for (int i = 0; i < 100; ++i) {
            // The first name is the longest that fits: 79 characters of one byte each in cp1251,
            // plus the terminator, fill the 80 bytes.
            t.Scales[size_t(i)].Name = i == 0 ? QString(79, QChar(0x0416)) : QStringLiteral("Масштаб %1").arg(i);
            // Widening the float gives values with no short decimal form, so any rounding on the
            // way through the file would show in sameScales. The first scale gets 0, which is also
            // accepted.
            t.Scales[size_t(i)].PixelSize = double(0.35f) * i;
            t.Scales[size_t(i)].Unit = UnitFromStored(i % 8);
        }
        QVERIFY(t.Save(file(QStringLiteral("full.mst"))));
        QCOMPARE(QFileInfo(file(QStringLiteral("full.mst"))).size(), 9608);
        MagnificationScaleTable u;
        QVERIFY(u.Load(file(QStringLiteral("full.mst"))));
        QVERIFY(sameScales(t, u));
    }

    void scalesMalformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = handMadeScales();
        // Each row damages its own copy, so good stays intact for the rows that follow.
        auto with = [&](int offset, int32_t v) { QByteArray b = good; putI32(b, offset, v); return b; };
        QTest::newRow("well formed, stale record damaged") << good << true;
        QTest::newRow("one byte short") << good.left(9607) << false;
        QTest::newRow("one byte long") << good + 'x' << false;
        QTest::newRow("count -1") << with(0, -1) << false;
        QTest::newRow("count 101") << with(0, 101) << false;
        QTest::newRow("count 0") << with(0, 0) << true;
        QTest::newRow("selected -5 kept") << with(4, -5) << true;
        // replace works in place, hence the explicit copy. Record 1 is within the count of 2, so
        // its unterminated name refuses the file, unlike the same damage in the stale record.
        QTest::newRow("name in use unterminated") << QByteArray(good).replace(scaleAt(1), 80, QByteArray(80, 'n')) << false;
        QTest::newRow("unit 8 (loaded, unusable)") << with(scaleAt(1) + 88, 8) << true;
        QTest::newRow("unit -1 (loaded, unusable)") << with(scaleAt(0) + 88, -1) << true;
        QByteArray nan = good;
        putF64(nan, scaleAt(0) + 80, std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("pixel size NaN") << nan << false;
        QByteArray zero = good;
        putF64(zero, scaleAt(0) + 80, 0.0); // what a text without a number gives
        QTest::newRow("pixel size 0") << zero << true;
        // Raising the count brings the stale record into use. Its unterminated name is enough to
        // refuse the file; a unit out of range alone would not be, as the rows for units 8 and -1
        // show.
        QTest::newRow("third record in use") << with(0, 3) << false;
    }
    void scalesMalformed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const QString path = file(QStringLiteral("probe.mst"));
        QVERIFY(writeBytes(path, bytes));
        MagnificationScaleTable t;
        // One scale differs from every accepted file, which holds two or none. After Load the
        // table must therefore equal its old state exactly when the file was refused.
        t.Count = 1;
        t.SelectedIndex = 1;
        t.Scales[0].Name = QStringLiteral("Прежний");
        MagnificationScaleTable before = t;
        const Outcome o = t.Load(path);
        QCOMPARE(o.ok(), accepted);
        QCOMPARE(sameScales(t, before), !accepted);
        if (!accepted) QVERIFY2(o.message().contains(QStringLiteral("probe.mst")), qPrintable(o.message()));
    }

    void scalesSaveRefusesWhatLoadWouldRefuse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("pixelSize");
        QTest::addColumn<bool>("nameFits");
        // 80 characters fill the field completely and leave no byte for the terminator, one more
        // than the longest name that fits.
        QTest::newRow("name of 80 bytes") << QString(80, QLatin1Char('a')) << 3 << 1.0 << false;
        QTest::newRow("name without cp1251 form") << QStringLiteral("倍率") << 3 << 1.0 << false;
        // The name is good here, so the refusal can only come from the pixel size.
        QTest::newRow("infinite pixel size") << QStringLiteral("x") << 3 << std::numeric_limits<double>::infinity() << true;
    }
    void scalesSaveRefusesWhatLoadWouldRefuse()
    {
        QFETCH(QString, name);
        QFETCH(int, unit);
        QFETCH(double, pixelSize);
        QFETCH(bool, nameFits);
        const QString path = file(QStringLiteral("kept.mst"));
        // An earlier file is in place so that a refused Save can be seen to leave it byte for
        // byte, neither emptied nor half written.
        QVERIFY(writeBytes(path, handMadeScales()));
        MagnificationScaleTable t;
        t.Count = 1;
        t.Scales[0] = MagnificationScale{name, pixelSize, UnitFromStored(unit)};
        QVERIFY(!t.Save(path));
        QCOMPARE(readBytes(path), handMadeScales());
        QCOMPARE(MagnificationScaleTable::NameFits(name), nameFits);
    }

    // ---- scale-bar settings ----

    void gridDefaultsWithoutFile()
    {
        ScaleBarSettings s;
        // Every field is moved off its default first; otherwise a Load that did nothing would
        // pass.
        s.Kind = 3;
        s.DivisionValue = 5;
        s.DivisionUnit = LengthUnit::Metre;
        s.SetColor(Qt::red);
        QVERIFY(s.Load(file(QStringLiteral("none.data"))));
        QCOMPARE(s.Kind, uint8_t(1));
        QCOMPARE(s.DivisionValue, 100.0);
        QCOMPARE(s.DivisionUnit, LengthUnit::Micrometre);
        QCOMPARE(s.Color(), QColor(0, 0, 0));
    }

    void gridHandMadeFileAndRoundTrip()
    {
        QVERIFY(writeBytes(file(QStringLiteral("Grid.data")), handMadeGrid()));
        ScaleBarSettings s;
        QVERIFY(s.Load(file(QStringLiteral("Grid.data"))));
        QCOMPARE(s.Kind, uint8_t(ScaleBarKind::Grid));
        QCOMPARE(s.DivisionValue, 2.5);
        QCOMPARE(s.DivisionUnit, LengthUnit::Millimetre);
        QCOMPARE(s.Color(), QColor(10, 20, 30));
        QCOMPARE(s.ToBytes(), handMadeGrid());

        // Three different components, so that channels stored in the wrong order would be noticed.
        s.SetColor(QColor(200, 100, 50));
        s.Kind = 2;
        QVERIFY(s.Save(file(QStringLiteral("Grid2.data"))));
        QCOMPARE(QFileInfo(file(QStringLiteral("Grid2.data"))).size(), 24);
        ScaleBarSettings t;
        QVERIFY(t.Load(file(QStringLiteral("Grid2.data"))));
        QCOMPARE(t.ToBytes(), s.ToBytes());
        QCOMPARE(t.Color(), QColor(200, 100, 50));
    }

    void gridShortOrOddFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QColor>("color");
        const QByteArray g = handMadeGrid();
        // A file is read as far as its whole fields reach, and a field that is missing or cut
        // takes its default: kind 1, value 100, unit 3, black. Size alone never refuses a file in
        // these rows.
        QTest::newRow("empty") << QByteArray() << 1 << 100.0 << 3 << QColor(0, 0, 0);
        QTest::newRow("kind only") << g.left(1) << 3 << 100.0 << 3 << QColor(0, 0, 0);
        // The value occupies bytes 8 to 15. With 15 bytes its last one is missing and 100 is used;
        // with 16 it is whole and reads 2.5.
        QTest::newRow("value cut") << g.left(15) << 3 << 100.0 << 3 << QColor(0, 0, 0);
        QTest::newRow("value whole") << g.left(16) << 3 << 2.5 << 3 << QColor(0, 0, 0);
        QTest::newRow("unit whole") << g.left(20) << 3 << 2.5 << 4 << QColor(0, 0, 0);
        // Each colour component is a field of its own: byte 20 gives red 10, while green and blue
        // fall back to 0.
        QTest::newRow("red only") << g.left(21) << 3 << 2.5 << 4 << QColor(10, 0, 0);
        QTest::newRow("no last reserved byte") << g.left(23) << 3 << 2.5 << 4 << QColor(10, 20, 30);
        // Bytes past the 24th are ignored, so a longer file loads like the exact one.
        QTest::newRow("longer file") << g + QByteArray(10, '\x7f') << 3 << 2.5 << 4 << QColor(10, 20, 30);
        auto kind = [&](char k) { QByteArray b = g; b[0] = k; return b; };
        // Kinds 1 to 3 are valid. An odd kind is replaced alone; the value, unit and colour of the
        // file are kept.
        QTest::newRow("kind 0") << kind(0) << 1 << 2.5 << 4 << QColor(10, 20, 30);
        QTest::newRow("kind 4") << kind(4) << 1 << 2.5 << 4 << QColor(10, 20, 30);
        auto value = [&](double v) { QByteArray b = g; putF64(b, 8, v); return b; };
        // A value must be finite and above zero, else it becomes 100. The unit stays 4, so the
        // result is 100 of the stored unit and not of the default one.
        QTest::newRow("value 0") << value(0.0) << 3 << 100.0 << 4 << QColor(10, 20, 30);
        QTest::newRow("value negative") << value(-5.0) << 3 << 100.0 << 4 << QColor(10, 20, 30);
        QTest::newRow("value NaN") << value(std::numeric_limits<double>::quiet_NaN()) << 3 << 100.0 << 4 << QColor(10, 20, 30);
        QTest::newRow("value infinite") << value(std::numeric_limits<double>::infinity()) << 3 << 100.0 << 4 << QColor(10, 20, 30);
        // There is no lower limit besides zero: even 1e-300 is kept.
        QTest::newRow("value tiny") << value(1e-300) << 3 << 1e-300 << 4 << QColor(10, 20, 30);
        auto unit = [&](int32_t u) { QByteArray b = g; putI32(b, 16, u); return b; };
        // A unit outside the list becomes 3, while 0 is a valid unit and must not be taken for a
        // missing one.
        QTest::newRow("unit 8") << unit(8) << 3 << 2.5 << 3 << QColor(10, 20, 30);
        QTest::newRow("unit -1") << unit(-1) << 3 << 2.5 << 3 << QColor(10, 20, 30);
        QTest::newRow("unit 0") << unit(0) << 3 << 2.5 << 0 << QColor(10, 20, 30);
    }
    void gridShortOrOddFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(int, unit);
        QFETCH(QColor, color);
        const QString path = file(QStringLiteral("odd.data"));
        QVERIFY(writeBytes(path, bytes));
        ScaleBarSettings s;
        // None of these values is expected in any row, so a field that Load left alone would be
        // caught.
        s.Kind = 2;
        s.DivisionValue = 7;
        s.DivisionUnit = LengthUnit::Centimetre;
        s.SetColor(Qt::white);
        QVERIFY(s.Load(path));
        QCOMPARE(int(s.Kind), kind);
        QCOMPARE(s.DivisionValue, value);
        QCOMPARE(s.DivisionUnit, UnitFromStored(unit));
        QCOMPARE(s.Color(), color);
    }

    void gridUnreadableFileChangesNothing()
    {
        // A folder exists under the name but cannot be read as a file. That is an error, unlike a
        // missing file, which gives the defaults and succeeds.
        const QString folder = file(QStringLiteral("Grid.folder"));
        QVERIFY(QDir().mkpath(folder));
        ScaleBarSettings s;
        // Differs from the default kind 1, so falling back to the defaults would be noticed as
        // well.
        s.Kind = 2;
        const Outcome o = s.Load(folder);
        QVERIFY(!o);
        QVERIFY(o.message().contains(QStringLiteral("Grid.folder")));
        QCOMPARE(s.Kind, uint8_t(2));
    }

    // ---- capture settings ----

    void captureDefaultsWithoutFile()
    {
        CaptureSettings c;
        c.PreviewIndex = 3;
        c.AutoNumber = false;
        bool missing = false;
        QVERIFY(c.Load(file(QStringLiteral("none.cfg")), &missing));
        QVERIFY(missing);
        QVERIFY(sameCapture(c, CaptureSettings()));
        // The comparison above only sets the class against itself; the values spelled out here pin
        // down what the defaults are.
        QCOMPARE(c.PreviewIndex, 0);
        QCOMPARE(c.SaveIndex, 0);
        QVERIFY(c.AutoNumber);
        QVERIFY(!c.MarkShown);
        QCOMPARE(c.MarkStep, 10);
        QVERIFY(!c.CropOn);
        QCOMPARE(c.CropWidth, 2);
    }

    void captureHandMadeFileAndRoundTrip()
    {
        QVERIFY(writeBytes(file(QStringLiteral("Capture.cfg")), handMadeCapture()));
        CaptureSettings c;
        bool missing = true;
        QVERIFY(c.Load(file(QStringLiteral("Capture.cfg")), &missing));
        QVERIFY(!missing);
        QCOMPARE(c.DeviceIndex, 1);
        QCOMPARE(c.SizeIndex, 2);
        QCOMPARE(c.InputIndex, 0);
        QCOMPARE(c.StandardIndex, 3);
        QCOMPARE(c.PreviewIndex, 2);
        QCOMPARE(c.SaveIndex, 3);
        QVERIFY(!c.AutoNumber);
        QVERIFY(c.MarkShown);
        QCOMPARE(c.MarkStep, 7);
        QVERIFY(c.CropOn);
        QCOMPARE(c.CropWidth, 30);
        QCOMPARE(c.ToBytes(), handMadeCapture());

        // The defaults are saved and then loaded over the hand-made values still in c, so fields
        // have to be overwritten and not merely left alone.
        QVERIFY(CaptureSettings().Save(file(QStringLiteral("Capture2.cfg"))));
        const QByteArray d = readBytes(file(QStringLiteral("Capture2.cfg")));
        QCOMPARE(d.size(), 40);
        QCOMPARE(d.at(24), char(1)); // auto-numbering on
        QCOMPARE(getI32(d, 28), 10);
        QCOMPARE(getI32(d, 36), 2);
        QVERIFY(c.Load(file(QStringLiteral("Capture2.cfg"))));
        QVERIFY(sameCapture(c, CaptureSettings()));
    }

    // Only the size refuses a file. List indexes are kept as stored for the wizard to
    // ignore when they select nothing; a spin value out of its range takes its default.
    void captureMalformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        const QByteArray good = handMadeCapture();
        auto with = [&](int offset, int32_t v) { QByteArray b = good; putI32(b, offset, v); return b; };
        // The last two columns name a 32-bit field by its offset and the value it must hold after
        // loading. Refused rows carry zeros there, which are not looked at.
        QTest::newRow("well formed") << good << true << 28 << 7;
        QTest::newRow("39 bytes") << good.left(39) << false << 0 << 0;
        // Adding a char appends one zero byte and makes 41; a string literal "\0" would count as
        // empty and append nothing.
        QTest::newRow("41 bytes") << good + '\0' << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
        QTest::newRow("device -1 kept") << with(0, -1) << true << 0 << -1;
        QTest::newRow("device beyond any list kept") << with(0, 5000) << true << 0 << 5000;
        QTest::newRow("standard -1 kept") << with(12, -1) << true << 12 << -1;
        QTest::newRow("preview 7 kept") << with(16, 7) << true << 16 << 7;
        QTest::newRow("save -1 kept") << with(20, -1) << true << 20 << -1;
        // The mark step runs from 1 to 10 and the crop width from 1 to 30. A value outside is not
        // clamped to the nearest end: 31 becomes 2, not 30.
        QTest::newRow("mark step 0 -> 10") << with(28, 0) << true << 28 << 10;
        QTest::newRow("mark step 11 -> 10") << with(28, 11) << true << 28 << 10;
        QTest::newRow("mark step 1") << with(28, 1) << true << 28 << 1;
        QTest::newRow("crop width 0 -> 2") << with(36, 0) << true << 36 << 2;
        QTest::newRow("crop width 31 -> 2") << with(36, 31) << true << 36 << 2;
        QTest::newRow("crop width 1") << with(36, 1) << true << 36 << 1;
        QByteArray flags = good;
        flags[24] = 2;
        // Byte 27 lies just before the mark step at 28, which must still read 7.
        flags[27] = 'r'; // reserved: not interpreted
        QTest::newRow("flag byte 2, reserved byte set") << flags << true << 28 << 7;
    }
    void captureMalformed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(int, offset);
        QFETCH(int, expected);
        const QString path = file(QStringLiteral("probe.cfg"));
        QVERIFY(writeBytes(path, bytes));
        CaptureSettings c;
        // Both values differ from the defaults and, for the width, from the good file, so a
        // refused Load that reset or partly filled the object would be seen.
        c.CropWidth = 5;
        c.MarkShown = true;
        const CaptureSettings before = c;
        const Outcome o = c.Load(path);
        QCOMPARE(o.ok(), accepted);
        if (!accepted) {
            QVERIFY(sameCapture(c, before));
            QVERIFY2(o.message().contains(QStringLiteral("probe.cfg")), qPrintable(o.message()));
            // Refused rows have no field to check, so the comparison below must not be reached.
            return;
        }
        // Reading the field from the stored form lets one pair of integers serve every row,
        // whichever field it is about.
        QCOMPARE(getI32(c.ToBytes(), offset), expected);
    }

    // ---- camera settings ----

    void cameraSettings()
    {
        CameraSettings c;
        // Set so that the missing file has something to reset: Load must bring both flags back to
        // false.
        c.FlipVertical = true;
        bool missing = false;
        QVERIFY(c.Load(file(QStringLiteral("none.stp")), &missing));
        QVERIFY(missing);
        QVERIFY(!c.FlipVertical && !c.FlipHorizontal);

        // Made by hand: vertical mirroring on, reserved parts filled with junk.
        QByteArray b(1288, '\0');
        // Byte 0 is vertical mirroring and byte 1 horizontal; the rest of the 1288 bytes is not
        // interpreted.
        b[0] = 1;
        b.replace(264, 4, "junk");
        putI32(b, 20, 77);
        QVERIFY(writeBytes(file(QStringLiteral("Capture.stp")), b));
        QVERIFY(c.Load(file(QStringLiteral("Capture.stp")), &missing));
        QVERIFY(!missing);
        QVERIFY(c.FlipVertical);
        QVERIFY(!c.FlipHorizontal);

        c.FlipHorizontal = true;
        QVERIFY(c.Save(file(QStringLiteral("Capture2.stp"))));
        // Built from zeros and not from b: the junk that was loaded must not be carried into the
        // saved file.
        QByteArray expected(1288, '\0');
        expected[0] = 1;
        expected[1] = 1;
        QCOMPARE(readBytes(file(QStringLiteral("Capture2.stp"))), expected);
        CameraSettings d;
        QVERIFY(d.Load(file(QStringLiteral("Capture2.stp"))));
        QVERIFY(d.FlipVertical && d.FlipHorizontal);
    }

    void cameraSettingsWrongSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("1287") << 1287;
        QTest::newRow("1289") << 1289;
    }
    void cameraSettingsWrongSize()
    {
        QFETCH(int, size);
        // Filled with ones, so that reading the first two bytes in spite of the wrong size would
        // turn both flags on and fail the last check.
        QVERIFY(writeBytes(file(QStringLiteral("bad.stp")), QByteArray(size, '\1')));
        CameraSettings c;
        const Outcome o = c.Load(file(QStringLiteral("bad.stp")));
        QVERIFY(!o);
        QVERIFY(o.message().contains(QStringLiteral("bad.stp")));
        QVERIFY(!c.FlipVertical && !c.FlipHorizontal);
    }
};

// No window system is needed: QColor is a plain value and works without a GUI application object.
QTEST_GUILESS_MAIN(SettingsRecordsTest)
#include "test_settings_records.moc"
