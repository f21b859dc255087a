#include "formats/cp1251.h"
#include "standard_file_fixtures.h"
#include "standards/standard_container.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;
using namespace standard_files;

namespace {

// A legacy file written byte by byte: "Старый" with scales "Зерно" (images a1, b2,
// current 1) and "k2"; junk in places that carry no meaning.
QByteArray legacyFile(uint8_t writable)
{
    QByteArray b(FileSize, '\0');
    b[0] = char(writable);
    put(b, 1, QByteArray(3, char(0xAA)));
    put32(b, 4, 11);
    put32(b, 8, 22);
    put32(b, 12, 33);
    put(b, 16, QByteArray("\xD1\xF2\xE0\xF0\xFB\xE9")); // "Старый"
    put(b, 116, QByteArray("Legacy title"));
    put32(b, 268, 2);
    put32(b, 272, 1);
    put(b, slot(0), QByteArray("\xC7\xE5\xF0\xED\xEE")); // "Зерно"
    put(b, slot(0) + 100, QByteArray("t0"));
    putF64(b, slot(0) + 256, 0.5);
    put32(b, slot(0) + 264, 3);
    put32(b, slot(0) + 268, 2); // ImageCount
    put32(b, slot(0) + 272, 1); // CurrentImage
    put(b, slot(0) + 276, QByteArray("a1"));
    put(b, slot(0) + 376, QByteArray("b2"));
    put(b, slot(0) + 476, QByteArray(100, 'x')); // entry beyond ImageCount
    put(b, slot(1), QByteArray("k2"));
    putF64(b, slot(1) + 256, 2.0);
    put32(b, slot(1) + 264, 4);
    put32(b, slot(5) + 268, 999); // slot not in use
    return b;
}

} // namespace

class StandardContainerTest : public QObject {
    Q_OBJECT
private slots:
    void startStateAndNoScales()
    {
        StandardContainer s;
        QCOMPARE(s.GetStandardName(), QStringLiteral("Новый стандарт"));
        QCOMPARE(s.GetStandardTitle(), QStringLiteral("Название"));
        QVERIFY(!s.Writable());
        double pixel = 0;
        LengthUnit unit = LengthUnit::Kilometre;
        int scale = -1, image = -1;
        s.GetScaleCalibration(pixel, unit);
        QCOMPARE(pixel, 1.0);
        QCOMPARE(unit, LengthUnit::Pixel);
        s.GetCurrentIndices(scale, image);
        QCOMPARE(scale, 0);
        QCOMPARE(image, 0);
        QCOMPARE(s.GetImagePath(), QString());
        QCOMPARE(s.GetImageName(0, 0), QString());
        QVERIFY(!s.AppendImage(QStringLiteral("a")));
        QVERIFY(!s.DeleteScale());
        QVERIFY(!s.EditScale(QStringLiteral("k"), QString(), 1.0f, LengthUnit::Pixel, 100));
        QVERIFY(s.ListStandards().empty()); // no folder yet
    }

    void roundTripOfAFullRecord()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        const QString name = QStringLiteral("Зерно ГОСТ 5639");
        const QString title = QString(151, QChar(0x0416)); // "Ж" × 151: 151 bytes in CP1251
        QVERIFY(s.NewStandard(name, title));
        for (int i = 0; i < 50; ++i) {
            const QString scaleTitle = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + QString(152, QChar(0x044F));
            QVERIFY(s.AddScale(QStringLiteral("Шкала %1").arg(i), scaleTitle, 0.25f * float(i + 1), UnitFromStored(i % 8), 50 + i));
        }
        QVERIFY(!s.AddScale(QStringLiteral("лишняя"), QString(), 1.0f, LengthUnit::Pixel, 100));
        s.SetCurrentScale(49);
        for (int j = 0; j < 100; ++j) QVERIFY(s.AppendImage(QStringLiteral("изобр%1").arg(j)));
        QVERIFY(!s.AppendImage(QStringLiteral("изобр100")));
        s.SetCurrentImage(42);
        s.SetCurrentScale(3);
        QVERIFY(s.AppendImage(QStringLiteral("первое")));
        QVERIFY(s.AppendImage(QStringLiteral("второе")));
        s.SetCurrentImage(0);
        s.SetCurrentScale(7);
        QVERIFY(s.SaveStandard());

        const QByteArray file = readFile(dir.filePath(name + QStringLiteral(".stn")));
        QCOMPARE(file.size(), FileSize);
        QCOMPARE(file.left(4), QByteArray("G2\0\1", 4));
        QCOMPARE(get32(file, 268), 50);
        QCOMPARE(get32(file, 272), 7);
        QCOMPARE(get32(file, slot(10) + SMagn), 60);
        QCOMPARE(get32(file, slot(49) + SCount), 100);
        QCOMPARE(get32(file, slot(49) + SCurrent), 42);
        QCOMPARE(file.mid(slot(49) + SNames + 9900, 8), encodeCp1251(QStringLiteral("изобр99")).value() + '\0');

        StandardContainer t;
        t.SetFolder(dir.path());
        QVERIFY(t.LoadStandard(s.StandardFilePath()));
        QCOMPARE(t.GetStandardName(), name);
        QCOMPARE(t.GetStandardTitle(), title);
        QCOMPARE(t.GetScaleCount(), 50);
        QCOMPARE(t.GetCurrentScaleIndex(), 7);
        for (int i = 0; i < 50; ++i) {
            const ScaleRecord &a = s.Scale(i), &b = t.Scale(i);
            QCOMPARE(b.Name, a.Name);
            QCOMPARE(b.Title, a.Title);
            QCOMPARE(b.Title.size(), 155);
            QCOMPARE(b.PixelSize, double(0.25f * float(i + 1)));
            QCOMPARE(b.Unit, UnitFromStored(i % 8));
            QCOMPARE(b.Magnification, 50 + i);
            QCOMPARE(b.ImageCount, a.ImageCount);
            QCOMPARE(b.CurrentImage, a.CurrentImage);
            QCOMPARE(imageNames(t, i), imageNames(s, i));
        }
        QCOMPARE(t.ToBytes(), file);
    }

    // The whole file, byte by byte, including zeros where nothing has a meaning: after the
    // texts' terminators, in the slot a deleted scale vacated and in a removed name entry.
    void fileIsByteExact()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(s.NewStandard(QStringLiteral("Std"), QStringLiteral("T")));
        QVERIFY(s.AddScale(QStringLiteral("k"), QStringLiteral("kt"), 0.5f, LengthUnit::Micrometre, 200));
        for (const char *n : {"a", "b", "c"}) QVERIFY(s.AppendImage(QString::fromLatin1(n)));
        s.RemoveImage(); // removes "c", "b" becomes current
        QVERIFY(s.AddScale(QStringLiteral("zzzzzz"), QStringLiteral("long title"), 9.0f, LengthUnit::Kilometre, 5));
        QVERIFY(s.DeleteScale());

        QByteArray expected(FileSize, '\0');
        put(expected, 0, QByteArray("G2\0\1", 4));
        put(expected, 16, "Std");
        put(expected, 116, "T");
        put32(expected, 268, 1);
        put32(expected, 272, 0);
        put(expected, slot(0) + SName, "k");
        put(expected, slot(0) + STitle, "kt");
        putF64(expected, slot(0) + SPixel, 0.5);
        put32(expected, slot(0) + SUnit, 3);
        put32(expected, slot(0) + SMagn, 200);
        put32(expected, slot(0) + SCount, 2);
        put32(expected, slot(0) + SCurrent, 1);
        put(expected, slot(0) + SNames, "a");
        put(expected, slot(0) + SNames + 100, "b");
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Std.stn"))), expected);
        QCOMPARE(s.ToBytes(), expected);
    }

    void legacyConversion_data()
    {
        QTest::addColumn<int>("writable");
        QTest::addColumn<QString>("stem");
        QTest::newRow("writable") << 7 << QStringLiteral("Старый");
        QTest::newRow("not writable") << 0 << QStringLiteral("Старый");
        QTest::newRow("writable, stem differs from Name") << 1 << QStringLiteral("Другой");
    }
    void legacyConversion()
    {
        QFETCH(int, writable);
        QFETCH(QString, stem);
        QTemporaryDir dir;
        const QByteArray legacy = legacyFile(uint8_t(writable));
        const QString legacyPath = dir.filePath(stem + QStringLiteral(".stn"));
        QVERIFY(writeFile(legacyPath, legacy));

        StandardContainer s;
        s.SetFolder(dir.path());
        QString error;
        QVERIFY(s.LoadStandard(legacyPath, &error));
        QCOMPARE(error, QString());
        QCOMPARE(s.GetStandardName(), QStringLiteral("Старый"));
        QCOMPARE(s.GetStandardTitle(), QStringLiteral("Legacy title"));
        QCOMPARE(int(s.WritableByte()), writable);
        QCOMPARE(s.Reserved(), (std::array<int32_t, 3>{11, 22, 33}));
        QCOMPARE(scaleNames(s), (QStringList{QStringLiteral("Зерно"), QStringLiteral("k2")}));
        QCOMPARE(s.GetCurrentScaleIndex(), 1);
        QCOMPARE(s.Scale(0).PixelSize, 0.5);
        QCOMPARE(s.Scale(0).Unit, LengthUnit::Micrometre);
        QCOMPARE(s.Scale(1).PixelSize, 2.0);
        QCOMPARE(s.Scale(1).Unit, LengthUnit::Millimetre);
        QCOMPARE(s.GetMagnification(0), 100);
        QCOMPARE(s.GetMagnification(1), 100);
        QCOMPARE(imageNames(s, 0), (QStringList{QStringLiteral("a1"), QStringLiteral("b2")}));
        QCOMPARE(s.Scale(0).CurrentImage, 1);

        const QString converted = dir.filePath(QStringLiteral("Старый.stn"));
        if (writable == 0) {
            QCOMPARE(readFile(legacyPath), legacy);
            return;
        }
        if (converted != legacyPath) QCOMPARE(readFile(legacyPath), legacy); // left in place beside it
        const QByteArray now = readFile(converted);
        QCOMPARE(now.size(), FileSize);
        QCOMPARE(now.left(4), QByteArray("G2\0", 3) + char(writable));
        QCOMPARE(get32(now, 4), 11);
        QCOMPARE(get32(now, 268), 2);
        QCOMPARE(get32(now, 272), 1);
        QCOMPARE(get32(now, slot(0) + SMagn), 100);
        QCOMPARE(get32(now, slot(1) + SMagn), 100);
        QCOMPARE(get32(now, slot(0) + SCount), 2);
        QCOMPARE(get32(now, slot(0) + SCurrent), 1);
        QCOMPARE(now.mid(slot(0) + SNames, 3), QByteArray("a1\0", 3));
        QCOMPARE(now.mid(slot(0) + SNames + 100, 3), QByteArray("b2\0", 3));
        QCOMPARE(now.mid(slot(5), SlotSize), QByteArray(SlotSize, '\0'));
    }

    void missingFileChangesNothing()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{QStringLiteral("k"), {QStringLiteral("a")}}}));
        const QByteArray before = s.ToBytes();
        QString error;
        QVERIFY(!s.LoadStandard(dir.filePath(QStringLiteral("нет.stn")), &error));
        QCOMPARE(error, QString());
        QCOMPARE(s.ToBytes(), before);
    }

    void malformedFilesAreRefused_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<int>("sizeChange");
        QTest::addColumn<bool>("accepted");
        // The base file: "Std" with scales k1 (images a, b, current 1) and k2 (none), current 1.
        QTest::newRow("one byte short") << false << 0 << QByteArray() << -1 << false;
        QTest::newRow("one byte long") << false << 0 << QByteArray() << 1 << false;
        QTest::newRow("header only") << false << 0 << QByteArray() << 268 - FileSize << false;
        QTest::newRow("ScaleCount 51") << false << 268 << le32(51) << 0 << false;
        QTest::newRow("ScaleCount -1, CurrentScale 0") << false << 268 << le32(-1) + le32(0) << 0 << false;
        QTest::newRow("CurrentScale 2 of 2") << false << 272 << le32(2) << 0 << false;
        QTest::newRow("CurrentScale -1") << false << 272 << le32(-1) << 0 << false;
        QTest::newRow("ImageCount 101") << false << slot(0) + SCount << le32(101) << 0 << false;
        QTest::newRow("ImageCount -1, CurrentImage 0") << false << slot(0) + SCount << le32(-1) + le32(0) << 0 << false;
        QTest::newRow("CurrentImage 2 of 2") << false << slot(0) + SCurrent << le32(2) << 0 << false;
        QTest::newRow("CurrentImage 1 of none") << false << slot(1) + SCurrent << le32(1) << 0 << false;
        QTest::newRow("Name unterminated") << false << 16 << QByteArray(100, 'a') << 0 << false;
        QTest::newRow("Title unterminated") << false << 116 << QByteArray(152, 'a') << 0 << false;
        QTest::newRow("scale Title unterminated") << false << slot(1) + STitle << QByteArray(156, 'a') << 0 << false;
        QTest::newRow("image name unterminated") << false << slot(0) + SNames + 100 << QByteArray(100, 'a') << 0 << false;
        QTest::newRow("standard Name ..") << false << 16 << QByteArray("..\0", 3) << 0 << false;
        QTest::newRow("scale Name with a slash") << false << slot(1) << QByteArray("../x\0", 5) << 0 << false;
        QTest::newRow("empty image name") << false << slot(0) + SNames << QByteArray(1, '\0') << 0 << false;
        QTest::newRow("two scales of one name") << false << slot(1) << QByteArray("k1\0", 3) << 0 << false;
        QTest::newRow("legacy ScaleCount 51") << true << 268 << le32(51) << 0 << false;
        QTest::newRow("legacy ImageCount 101") << true << slot(0) + 268 << le32(101) << 0 << false;
        QTest::newRow("legacy CurrentImage 2 of 2") << true << slot(0) + 272 << le32(2) << 0 << false;
        QTest::newRow("legacy one byte short") << true << 0 << QByteArray() << -1 << false;
        // Bytes that carry no meaning are not interpreted.
        QTest::newRow("junk in a slot not in use") << false << slot(5) + SCount << le32(999) << 0 << true;
        QTest::newRow("junk in a name entry not in use") << false << slot(0) + SNames + 200 << QByteArray(100, 'a') << 0 << true;
        QTest::newRow("junk after a terminator") << false << 16 + 20 << QByteArray("zz/..") << 0 << true;
        QTest::newRow("CurrentImage of a slot not in use") << false << slot(2) + SCurrent << le32(-7) << 0 << true;
    }
    void malformedFilesAreRefused()
    {
        QFETCH(bool, legacy);
        QFETCH(int, offset);
        QFETCH(QByteArray, patch);
        QFETCH(int, sizeChange);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"),
                             {{QStringLiteral("k1"), {QStringLiteral("a"), QStringLiteral("b")}}, {QStringLiteral("k2"), {}}}));
        QByteArray bytes = legacy ? legacyFile(1) : readFile(s.StandardFilePath());
        QCOMPARE(bytes.size(), FileSize);
        if (!patch.isEmpty()) put(bytes, offset, patch);
        if (sizeChange < 0) bytes.chop(-sizeChange);
        if (sizeChange > 0) bytes.append(QByteArray(sizeChange, '\0'));
        const QString badPath = dir.filePath(QStringLiteral("плохой.stn"));
        QVERIFY(writeFile(badPath, bytes));

        QVERIFY(makeStandard(s, QStringLiteral("Prev"), {{QStringLiteral("p"), {QStringLiteral("x")}}}));
        const QByteArray before = s.ToBytes();
        const QStringList disk = tree(dir.path());
        QString error;
        const bool loaded = s.LoadStandard(badPath, &error);
        QCOMPARE(loaded, accepted);
        if (accepted) {
            QCOMPARE(error, QString());
            QCOMPARE(s.GetStandardName(), QStringLiteral("Std"));
            QCOMPARE(imageNames(s, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
            return;
        }
        QVERIFY2(error.contains(QStringLiteral("плохой.stn")), qPrintable(error));
        QCOMPARE(s.ToBytes(), before);
        QCOMPARE(tree(dir.path()), disk);
    }
};

QTEST_GUILESS_MAIN(StandardContainerTest)
#include "test_standard_container.moc"
