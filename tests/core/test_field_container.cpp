/*
 * Checks FieldContainer from two sides: through its public methods, and byte by byte against a
 * file layout spelled out here. The byte helpers build or decode raw project images, so loading is
 * tested on data that SaveToFile never produced, and saved files are read without LoadFromFile.
 * Tests create their own containers and share only a temporary directory, in which different tests
 * use different file names. Refusal tests take a Snapshot before the call and compare it
 * afterwards, so that a half-applied load would show up.
 */
#include "project/field_container.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

using namespace gradix;

namespace {

// Project file layout, written out here independently of the reader.
constexpr int FileSize = 562136;
// The header is 4 bytes of magic, 100 of name, four 32-bit integers, an 8-byte double and two more
// integers: 4 + 100 + 16 + 8 + 8 = 136. A record is a 512-byte path followed by 50 one-byte scale
// values, and 136 + 1000 * 562 gives FileSize.
constexpr int HeaderSize = 136;
constexpr int RecordSize = 562;

// Neither integer helper checks bounds, so offset + 4 must lie within the array. Calling data()
// detaches a shared QByteArray first, so patching a copy leaves the array it was copied from
// untouched.
void putI32(QByteArray &b, int offset, int32_t v) { qToLittleEndian(v, b.data() + offset); }
int32_t getI32(const QByteArray &b, int offset) { return qFromLittleEndian<int32_t>(b.constData() + offset); }
// The double travels as a 64-bit integer, so the byte order is fixed on the integer and memcpy
// then moves the bits without breaking aliasing rules.
double getF64(const QByteArray &b, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + offset);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
void putF64(QByteArray &b, int offset, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian(bits, b.data() + offset);
}
// Replacing exactly as many bytes as are inserted keeps the array length, and with it all later
// offsets, provided the range lies inside the array.
void putBytes(QByteArray &b, int offset, const QByteArray &bytes) { b.replace(offset, bytes.size(), bytes); }
// Record 0 starts at 136, record 1 at 698 and record 2 at 1260; record 999 starts at 561574 and
// ends exactly at FileSize.
int recordAt(int i) { return HeaderSize + i * RecordSize; }

// "/data/Поле" in CP1251.
const QByteArray fieldPathCp1251("/data/\xCF\xEE\xEB\xE5");
const QString fieldPath = QStringLiteral("/data/Поле");

// A well-formed project of two fields bound to "Сталь" ("\xD1\xF2\xE0\xEB\xFC"), made by hand.
QByteArray handMadeProject()
{
    // Zero filling supplies the terminators: the name and paths written below are shorter than
    // their fields, so the next byte is already zero.
    QByteArray b(FileSize, '\0');
    // The length is given explicitly because the fourth magic byte is a zero, at which the plain
    // string constructor would stop.
    putBytes(b, 0, QByteArray("VG2\0", 4));
    putBytes(b, 4, QByteArray("\xD1\xF2\xE0\xEB\xFC"));
    putI32(b, 104, 2);   // FieldCount
    putI32(b, 108, 3);   // ScaleIndex
    putI32(b, 112, 1);   // CurrentField
    putI32(b, 116, -1);  // ImageIndex: none chosen
    putF64(b, 120, 0.35);
    putI32(b, 128, 3);   // Unit
    putI32(b, 132, 6);   // ZoomIndex
    putBytes(b, recordAt(0), fieldPathCp1251 + "1.bmp");
    putBytes(b, recordAt(1), fieldPathCp1251 + "2.jpg");
    // Values follow the 512 path bytes, one per scale. The two chosen here are the first scale of
    // field 0 and the last scale of field 1; 200 also exceeds a signed char, so a reader that
    // sign-extends would be caught.
    b[recordAt(0) + 512 + 0] = char(4);
    b[recordAt(1) + 512 + 49] = char(200);
    // A stale record beyond FieldCount: unterminated, yet meaningless.
    putBytes(b, recordAt(2), QByteArray(512, 'x'));
    return b;
}

// Opening WriteOnly truncates, so a shorter image leaves no tail of the previous one when data
// rows reuse a path. The QFile closes on return, which flushes the bytes before the caller loads
// them.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Everything a caller can observe of a container.
struct Snapshot {
    int count, current;
    QString name;
    int32_t fieldCount, scaleIndex, currentField, imageIndex, unit, zoomIndex;
    double pixelSize;
    QStringList paths;
    QList<int> values;

    explicit Snapshot(const FieldContainer &f)
        : count(f.Count()), current(f.Current()), name(f.GetProjectStandardName()),
          fieldCount(f.Header().FieldCount), scaleIndex(f.Header().ScaleIndex), currentField(f.Header().CurrentField),
          imageIndex(f.Header().ImageIndex), unit(StoredUnit(f.Header().Unit)), zoomIndex(f.Header().ZoomIndex),
          pixelSize(f.Header().PixelSize)
    {
        // The loop covers all slots, not just those below Count, because paths and values remain
        // readable there. A refused load that disturbed an unused slot would therefore still make
        // two snapshots differ.
        for (int i = 0; i < FieldContainer::MaxFields; ++i) {
            paths << f.GetFieldPath(i);
            for (int s = 0; s < FieldContainer::MaxScales; ++s) values << f.GetValue(i, s);
        }
    }
    bool operator==(const Snapshot &o) const
    {
        return count == o.count && current == o.current && name == o.name && fieldCount == o.fieldCount &&
               scaleIndex == o.scaleIndex && currentField == o.currentField && imageIndex == o.imageIndex &&
               unit == o.unit && zoomIndex == o.zoomIndex && pixelSize == o.pixelSize && paths == o.paths &&
               values == o.values;
    }
};

} // namespace

// QtTest runs each private slot as a test, initTestCase first, and repeats a test for each row of
// the slot with the same name plus _data. Plain private members such as fillThree are not run by
// themselves.
class FieldContainerTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Three fields a, b, c with values 1, 2, 3 for scale 0; c is current.
    static void fillThree(FieldContainer &f)
    {
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f.AddField(QStringLiteral("/f/%1.bmp").arg(QChar('a' + i))));
            f.SetValue(0, uint8_t(i + 1));
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Even with no fields the file has its full fixed size. Two header entries are not zero after
    // a reset: the pixel size is 1.0 and the zoom index is 1.
    void resetContainerWritesTheResetFile()
    {
        FieldContainer f;
        QVERIFY(f.SaveToFile(file(QStringLiteral("reset.gwb"))));
        QFile saved(file(QStringLiteral("reset.gwb")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray b = saved.readAll();
        QCOMPARE(b.size(), FileSize);
        QCOMPARE(b.left(4), QByteArray("VG2\0", 4));
        QCOMPARE(b.mid(4, 100), QByteArray(100, '\0'));
        QCOMPARE(getI32(b, 104), 0);
        QCOMPARE(getI32(b, 108), 0);
        QCOMPARE(getI32(b, 112), 0);
        QCOMPARE(getI32(b, 116), 0);
        QCOMPARE(getF64(b, 120), 1.0);
        QCOMPARE(getI32(b, 128), 0);
        QCOMPARE(getI32(b, 132), 1);
        QCOMPARE(b.mid(HeaderSize), QByteArray(FileSize - HeaderSize, '\0'));
    }

    void resetClearsValuesAndHeaderButKeepsPaths()
    {
        FieldContainer f;
        fillThree(f);
        f.SetProjectStandardName(QStringLiteral("Сталь"));
        f.Header().ZoomIndex = 5;
        f.Header().ImageIndex = -1;
        f.Header().PixelSize = 0.5;
        f.Reset();
        QCOMPARE(f.Count(), 0);
        QCOMPARE(f.Current(), 0);
        QCOMPARE(f.GetProjectStandardName(), QString());
        QCOMPARE(f.Header().ZoomIndex, 1);
        QCOMPARE(f.Header().ImageIndex, 0);
        QCOMPARE(f.Header().PixelSize, 1.0);
        for (int i = 0; i < 3; ++i) QCOMPARE(f.GetValue(i, 0), uint8_t(0));
        // GetFieldPath is not limited by Count: slot 2 still answers with its path although the
        // project now has no fields.
        QCOMPARE(f.GetFieldPath(2), QStringLiteral("/f/c.bmp"));
    }

    void addFieldUpToAThousand()
    {
        FieldContainer f;
        for (int i = 0; i < FieldContainer::MaxFields; ++i) QVERIFY(f.AddField(QStringLiteral("/f/%1.bmp").arg(i)));
        QCOMPARE(f.Count(), 1000);
        QCOMPARE(f.Current(), 999);
        // Marks the last field, so that the refused 1001st AddField can be shown to have neither
        // replaced its path nor cleared its values.
        f.SetValue(7, 3);
        QVERIFY(!f.AddField(QStringLiteral("/f/extra.bmp")));
        QCOMPARE(f.Count(), 1000);
        QCOMPARE(f.Current(), 999);
        QCOMPARE(f.GetCurrentFieldPath(), QStringLiteral("/f/999.bmp"));
        QCOMPARE(f.GetValue(999, 7), uint8_t(3));
    }

    // After the removal Count is 0, so the second field lands in slot 0 again. The 9 given to the
    // first field for scale 4 must not show through.
    void addFieldClearsAReusedSlot()
    {
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/f/a.bmp")));
        f.SetValue(4, 9);
        f.RemoveCurrentField();
        QVERIFY(f.AddField(QStringLiteral("/f/b.bmp")));
        QCOMPARE(f.GetValue(0, 4), uint8_t(0));
        QCOMPARE(f.GetCurrentFieldPath(), QStringLiteral("/f/b.bmp"));
    }

    void addFieldRefusesPathsThatDoNotFit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("added");
        // U+0416 takes one byte in CP1251, so 1 + 510 = 511 bytes plus the terminating zero just
        // fill the 512-byte path. Measured in UTF-8 it would be 1021 bytes and be refused, so this
        // row pins down which encoding counts.
        QTest::newRow("cyrillic 511") << QStringLiteral("/") + QString(510, QChar(0x0416)) << true;
        // 512 single-byte characters leave no room for the terminator.
        QTest::newRow("512 bytes") << QStringLiteral("/") + QString(511, QLatin1Char('a')) << false;
        QTest::newRow("no cp1251 form") << QStringLiteral("/f/图像.bmp") << false;
    }
    void addFieldRefusesPathsThatDoNotFit()
    {
        QFETCH(QString, path);
        QFETCH(bool, added);
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/f/a.bmp")));
        QCOMPARE(f.AddField(path), added);
        QCOMPARE(f.Count(), added ? 2 : 1);
        QCOMPARE(f.Current(), added ? 1 : 0);
        // After a refusal the earlier field must still be current with its path intact, so no slot
        // may be claimed before the path is known to fit.
        QCOMPARE(f.GetCurrentFieldPath(), added ? path : QStringLiteral("/f/a.bmp"));
    }

    void removeCurrentField_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QString>("remaining"); // letters of the remaining fields in order
        // The new current field is the one before the removed field, or 0 when there is none:
        // removing 2 gives 1, removing 1 gives 0, removing 0 stays at 0. An empty project stays
        // empty.
        QTest::newRow("the only field") << 1 << 0 << 0 << QString();
        QTest::newRow("first of three") << 3 << 0 << 0 << QStringLiteral("bc");
        QTest::newRow("middle of three") << 3 << 1 << 0 << QStringLiteral("ac");
        QTest::newRow("last of three") << 3 << 2 << 1 << QStringLiteral("ab");
        QTest::newRow("empty project") << 0 << 0 << 0 << QString();
    }
    void removeCurrentField()
    {
        QFETCH(int, fields);
        QFETCH(int, current);
        QFETCH(int, newCurrent);
        QFETCH(QString, remaining);
        FieldContainer f;
        for (int i = 0; i < fields; ++i) {
            QVERIFY(f.AddField(QStringLiteral("/f/%1.bmp").arg(QChar('a' + i))));
            f.SetValue(0, uint8_t(i + 1));
        }
        f.SetCurrentField(current);
        f.RemoveCurrentField();
        QCOMPARE(f.Count(), remaining.size());
        QCOMPARE(f.Current(), newCurrent);
        // Whole records move: each path keeps its own value.
        for (int i = 0; i < remaining.size(); ++i) {
            QCOMPARE(f.GetFieldPath(i), QStringLiteral("/f/%1.bmp").arg(remaining.at(i)));
            // Recovers the value from the letter: with "ac" left, slot 1 holds 'c', and 'c' - 'a'
            // + 1 = 3, the value given to the third field before the move.
            QCOMPARE(f.GetValue(i, 0), uint8_t(remaining.at(i).unicode() - 'a' + 1));
        }
    }

    void valuesPerScale()
    {
        FieldContainer f;
        fillThree(f);
        f.SetCurrentField(1);
        // The argument orders differ: SetValue takes scale and value for the current field, while
        // GetValue takes field and scale.
        f.SetValue(49, 100);
        QCOMPARE(f.GetValue(1, 49), uint8_t(100));
        QCOMPARE(f.GetValue(1, 0), uint8_t(2));
        // Clears one scale across all fields, not only the current one, and leaves scale 49 alone.
        // ClearAllValues below empties every scale but keeps the fields themselves.
        f.ClearScaleValues(0);
        for (int i = 0; i < 3; ++i) QCOMPARE(f.GetValue(i, 0), uint8_t(0));
        QCOMPARE(f.GetValue(1, 49), uint8_t(100));
        f.ClearAllValues();
        QCOMPARE(f.GetValue(1, 49), uint8_t(0));
        QCOMPARE(f.Count(), 3);
        // Out-of-range scales and fields are ignored, never written outside the table.
        f.SetValue(50, 1);
        f.SetValue(-1, 1);
        QCOMPARE(f.GetValue(1000, 0), uint8_t(0));
        QCOMPARE(f.GetValue(0, 50), uint8_t(0));
    }

    void setCurrentFieldStaysInTheProject()
    {
        FieldContainer f;
        fillThree(f);
        f.SetCurrentField(0);
        QCOMPARE(f.GetCurrentFieldPath(), QStringLiteral("/f/a.bmp"));
        // 3 equals Count, one past the last field. Both this and -1 are ignored rather than
        // clamped: clamping 3 would have moved the current field to 2.
        f.SetCurrentField(3);
        f.SetCurrentField(-1);
        QCOMPARE(f.Current(), 0);
    }

    void tallyScale_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<float>>("counts");
        QTest::addColumn<int>("total");
        QTest::newRow("values above n not counted")
            << QList<int>{1, 2, 2, 5, 0, 4} << 4 << QList<float>{1, 2, 0, 1} << 4;
        QTest::newRow("nothing assigned") << QList<int>{0, 0} << 3 << QList<float>{0, 0, 0} << 0;
        QTest::newRow("scale without references") << QList<int>{1, 2} << 0 << QList<float>{} << 0;
        // Positions up to 100 are valid when n is 100: two values of 100 land at index 99 and the
        // 99 at index 98.
        QList<float> largest(100, 0.0f);
        largest[98] = 1;
        largest[99] = 2;
        QTest::newRow("largest position") << QList<int>{100, 100, 99} << 100 << largest << 3;
    }
    void tallyScale()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, n);
        QFETCH(QList<float>, counts);
        QFETCH(int, total);
        FieldContainer f;
        for (int v : values) {
            QVERIFY(f.AddField(QStringLiteral("/f/x.bmp")));
            f.SetValue(2, uint8_t(v));
        }
        // A stale slot beyond Count holding a value must not be counted.
        QVERIFY(f.AddField(QStringLiteral("/f/stale.bmp")));
        f.SetValue(2, 1);
        f.RemoveCurrentField();

        // Starts at a value no row expects, so the rows with a total of 0 prove that TallyScale
        // writes its output argument.
        int got = -1;
        const std::vector<float> tally = f.TallyScale(2, n, got);
        QCOMPARE(got, total);
        QCOMPARE(int(tally.size()), n);
        QCOMPARE(QList<float>(tally.begin(), tally.end()), counts);
        // Reads the last field's value, so each data row needs at least one value.
        QCOMPARE(f.GetValue(int(values.size()) - 1, 2), uint8_t(values.last())); // tallying changes nothing
    }

    void standardName()
    {
        FieldContainer f;
        f.Header().ScaleIndex = 4;
        QVERIFY(f.SetProjectStandardName(QStringLiteral("Сталь 45")));
        QCOMPARE(f.GetProjectStandardName(), QStringLiteral("Сталь 45"));
        // The name has 100 bytes including its terminator, so 99 one-byte characters are the
        // longest that fit. The two refusals after it, one too long and one with no CP1251 form,
        // must leave this name in place.
        QVERIFY(f.SetProjectStandardName(QString(99, QChar(0x0416))));
        QVERIFY(!f.SetProjectStandardName(QString(100, QLatin1Char('a'))));
        QVERIFY(!f.SetProjectStandardName(QStringLiteral("标准")));
        QCOMPARE(f.GetProjectStandardName(), QString(99, QChar(0x0416)));
        // Setting the name does not touch the scale index; the two header entries are independent.
        QCOMPARE(f.Header().ScaleIndex, 4);
    }

    void saveAndLoadRoundTrip()
    {
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/data/Поле 1.bmp")));
        f.SetValue(0, 3);
        f.SetValue(49, 250); // beyond any scale: kept and saved all the same
        QVERIFY(f.AddField(QStringLiteral("/data/Поле 2.jpg")));
        f.SetValue(1, 1);
        QVERIFY(f.AddField(QStringLiteral("/data/Поле 3.ims")));
        f.SetCurrentField(1);
        QVERIFY(f.SetProjectStandardName(QStringLiteral("Сталь")));
        f.Header().ScaleIndex = 4;
        f.Header().ImageIndex = -1;
        f.Header().PixelSize = 0.35;
        f.Header().Unit = LengthUnit::Micrometre;
        f.Header().ZoomIndex = 6;
        f.Header().FieldCount = 77; // stale: SaveToFile writes Count and Current instead
        f.Header().CurrentField = 55;
        QVERIFY(f.SaveToFile(file(QStringLiteral("trip.gwb"))));
        // Saving also corrects the header in memory, so the stale 77 and 55 are gone from the
        // container as well as from the file.
        QCOMPARE(f.Header().FieldCount, 3);
        QCOMPARE(f.Header().CurrentField, 1);
        QCOMPARE(QFileInfo(file(QStringLiteral("trip.gwb"))).size(), FileSize);

        FieldContainer g;
        // The target starts with more fields than the file holds, so slots 3 and 4 would expose
        // leftovers if loading only overwrote the first three.
        for (int i = 0; i < 5; ++i) QVERIFY(g.AddField(QStringLiteral("/other/%1.bmp").arg(i)));
        g.SetValue(0, 9);
        // Starts out true so that a successful load has to clear it, not merely leave it alone.
        bool missing = true;
        const Outcome loaded = g.LoadFromFile(file(QStringLiteral("trip.gwb")), &missing);
        QVERIFY2(loaded, qPrintable(loaded.message()));
        QVERIFY(!missing);
        QCOMPARE(g.Count(), 3);
        QCOMPARE(g.Current(), 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(g.GetFieldPath(i), f.GetFieldPath(i));
            for (int s = 0; s < FieldContainer::MaxScales; ++s) QCOMPARE(g.GetValue(i, s), f.GetValue(i, s));
        }
        QCOMPARE(g.GetValue(0, 49), uint8_t(250));
        QCOMPARE(g.GetProjectStandardName(), QStringLiteral("Сталь"));
        QCOMPARE(g.Header().ScaleIndex, 4);
        QCOMPARE(g.Header().ImageIndex, -1);
        QCOMPARE(g.Header().PixelSize, 0.35);
        QCOMPARE(g.Header().Unit, LengthUnit::Micrometre);
        QCOMPARE(g.Header().ZoomIndex, 6);
        // The fields of the previous project are gone, not appended.
        QCOMPARE(g.GetFieldPath(3), QString());
        QCOMPARE(g.GetValue(3, 0), uint8_t(0));
    }

    void loadHandMadeFile()
    {
        // A round trip alone would pass if saving and loading shared the same wrong offset; an
        // image built by hand would not.
        QVERIFY(writeBytes(file(QStringLiteral("hand.gwb")), handMadeProject()));
        FieldContainer f;
        const Outcome loaded = f.LoadFromFile(file(QStringLiteral("hand.gwb")));
        QVERIFY2(loaded, qPrintable(loaded.message()));
        QCOMPARE(f.Count(), 2);
        QCOMPARE(f.Current(), 1);
        QCOMPARE(f.GetProjectStandardName(), QStringLiteral("Сталь"));
        QCOMPARE(f.GetFieldPath(0), fieldPath + QStringLiteral("1.bmp"));
        QCOMPARE(f.GetCurrentFieldPath(), fieldPath + QStringLiteral("2.jpg"));
        QCOMPARE(f.GetValue(0, 0), uint8_t(4));
        QCOMPARE(f.GetValue(1, 49), uint8_t(200));
        QCOMPARE(f.Header().ScaleIndex, 3);
        QCOMPARE(f.Header().ImageIndex, -1);
        QCOMPARE(f.Header().PixelSize, 0.35);
        QCOMPARE(f.Header().Unit, LengthUnit::Micrometre);
        QCOMPARE(f.Header().ZoomIndex, 6);
        QVERIFY(FieldContainer::HasProjectMagic(file(QStringLiteral("hand.gwb"))));

        // Saved again, the records in use come back byte for byte.
        QVERIFY(f.SaveToFile(file(QStringLiteral("again.gwb"))));
        QFile again(file(QStringLiteral("again.gwb")));
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QByteArray b = again.readAll();
        const QByteArray original = handMadeProject();
        // The comparison stops at byte 1260, where record 2 begins, because the stale record there
        // is not part of the project and need not survive a save.
        QCOMPARE(b.left(recordAt(2)), original.left(recordAt(2)));
    }

    void malformedFilesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = handMadeProject();
        // Returns a patched copy, so rows never affect one another. The base image has FieldCount
        // 2 and CurrentField 1, and a row changing one of them is judged against the other.
        auto with = [&](int offset, int32_t v) { QByteArray b = good; putI32(b, offset, v); return b; };

        QTest::newRow("well formed, stale record unterminated") << good << true;
        QTest::newRow("one byte short") << good.left(FileSize - 1) << false;
        QTest::newRow("one byte long") << good + '\0' << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("magic VG1") << QByteArray(good).replace(0, 4, QByteArray("VG1\0", 4)) << false;
        QTest::newRow("magic without zero") << QByteArray(good).replace(0, 4, "VG2X") << false;
        QTest::newRow("field count -1") << with(104, -1) << false;
        QTest::newRow("field count 1001") << with(104, 1001) << false;
        // Zero is the one current index allowed in an empty project, although it is not below the
        // count. The next row keeps CurrentField at 1 and is refused.
        QTest::newRow("field count 0, current 0") << with(112, 0).replace(104, 4, QByteArray(4, '\0')) << true;
        QTest::newRow("field count 0, current 1") << with(104, 0) << false;
        QTest::newRow("current = field count") << with(112, 2) << false;
        QTest::newRow("current -1") << with(112, -1) << false;
        QTest::newRow("zoom 6") << with(132, 6) << true;
        // A zoom index out of range does not cost the user the project, unlike a bad field count
        // or current field.
        QTest::newRow("zoom 7 (ignored)") << with(132, 7) << true;
        QTest::newRow("zoom -1 (ignored)") << with(132, -1) << true;
        QTest::newRow("scale index beyond any standard") << with(108, 5000) << true;
        QTest::newRow("image index -7") << with(116, -7) << true;
        QTest::newRow("standard name unterminated") << QByteArray(good).replace(4, 100, QByteArray(100, 'n')) << false;
        // The value byte right after this path is zero, so a search for the terminator that ran
        // past the 512 bytes would wrongly accept it.
        QTest::newRow("path in use unterminated")
            << QByteArray(good).replace(recordAt(1), 512, QByteArray(512, 'p')) << false;
        // Only the first three bytes of the path change, so its terminator survives. 0x98 is
        // unassigned in CP1251, yet such a path does not make the load fail.
        QTest::newRow("path in use with a byte that is no CP1251 character")
            << QByteArray(good).replace(recordAt(1), 3, "a\x98z") << true;
        // With 1000 fields in use record 2 is no longer stale, so the loop must give it a
        // terminated path too. Zero padding to 512 wipes out the x bytes.
        QByteArray thousand = with(104, 1000);
        for (int i = 0; i < 1000; ++i) putBytes(thousand, recordAt(i), QByteArray("/f.bmp").leftJustified(512, '\0'));
        QTest::newRow("a thousand fields") << thousand << true;
        QByteArray lastUnterminated = thousand;
        // Spoils only the very last record, which shows that the terminator check reaches all
        // fields in use.
        putBytes(lastUnterminated, recordAt(999), QByteArray(512, 'p'));
        QTest::newRow("last of a thousand unterminated") << lastUnterminated << false;
    }
    void malformedFilesAreRefusedWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        const QString path = file(QStringLiteral("probe.gwb"));
        QVERIFY(writeBytes(path, bytes));

        // The container is filled beforehand with a path, value, name and zoom index, so a refused
        // load has something to damage.
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/keep/a.bmp")));
        f.SetValue(1, 2);
        QVERIFY(f.SetProjectStandardName(QStringLiteral("Прежний")));
        f.Header().ZoomIndex = 3;
        const Snapshot before(f);

        bool missing = true;
        const Outcome o = f.LoadFromFile(path, &missing);
        QCOMPARE(o.ok(), accepted);
        // The file exists in each row, so the flag must be cleared even when the content is
        // refused; it separates an absent file from a bad one.
        QVERIFY(!missing);
        if (accepted) {
            QVERIFY(!(Snapshot(f) == before));
            // Holds for all accepted rows because none of them alters the name bytes of the base
            // image.
            QCOMPARE(f.GetProjectStandardName(), QStringLiteral("Сталь"));
        } else {
            QVERIFY(Snapshot(f) == before);
            QVERIFY2(o.message().contains(QStringLiteral("probe.gwb")), qPrintable(o.message()));
        }
    }

    void missingFile()
    {
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/keep/a.bmp")));
        const Snapshot before(f);
        // Starts out false, the opposite of the other load tests, so that the absent file has to
        // set it.
        bool missing = false;
        const Outcome o = f.LoadFromFile(file(QStringLiteral("nowhere.gwb")), &missing);
        QVERIFY(!o);
        QVERIFY(missing);
        QVERIFY(o.message().contains(QStringLiteral("nowhere.gwb")));
        QVERIFY(Snapshot(f) == before);
        QVERIFY(!FieldContainer::HasProjectMagic(file(QStringLiteral("nowhere.gwb"))));
    }

    void hasProjectMagic_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("magic");
        // Four matching bytes are enough here, whereas LoadFromFile also insists on the exact file
        // size. The magic includes its zero byte, so the three letters alone do not match.
        QTest::newRow("magic only") << QByteArray("VG2\0", 4) << true;
        QTest::newRow("three bytes") << QByteArray("VG2") << false;
        QTest::newRow("other kind") << QByteArray("STN2\0\0\0\0") << false;
    }
    void hasProjectMagic()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, magic);
        const QString path = file(QStringLiteral("magic.gwb"));
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(FieldContainer::HasProjectMagic(path), magic);
    }

    void failedSaveLeavesTheOldFile()
    {
        const QString path = file(QStringLiteral("kept.gwb"));
        FieldContainer f;
        QVERIFY(f.AddField(QStringLiteral("/f/a.bmp")));
        QVERIFY(f.SaveToFile(path));
        // The lambda's QFile is closed when it returns, so no handle to the file is open while the
        // next save runs.
        const QByteArray old = [&] { QFile r(path); r.open(QIODevice::ReadOnly); return r.readAll(); }();

        // A name that cannot be stored (set behind SetProjectStandardName's back) is refused.
        f.Header().StandardName = QStringLiteral("标准");
        const Outcome o = f.SaveToFile(path);
        QVERIFY(!o);
        QVERIFY(o.message().contains(QStringLiteral("kept.gwb")));
        QFile r(path);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QCOMPARE(r.readAll(), old);

        QVERIFY(!f.SaveToFile(file(QStringLiteral("no/such/folder/p.gwb"))));
    }
};

// The guiless main runs on QCoreApplication and needs no display. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(FieldContainerTest)
#include "test_field_container.moc"
