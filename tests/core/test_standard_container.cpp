#include "formats/cp1251.h"
#include "standards/standard_container.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace gradix;

namespace {

// File layout, written out here independently of the store's own writer.
constexpr int FileSize = 514276;
constexpr int Slots = 276;
constexpr int SlotSize = 10280;
constexpr int slot(int i) { return Slots + i * SlotSize; }
// Offsets inside a current-format slot.
constexpr int SName = 0, STitle = 100, SPixel = 256, SUnit = 264, SMagn = 268, SCount = 272, SCurrent = 276, SNames = 280;

QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int k = 0; k < 4; ++k) b[k] = char((uint32_t(v) >> (8 * k)) & 0xFF);
    return b;
}
int32_t get32(const QByteArray &b, int off)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | uint8_t(b[off + k]);
    return int32_t(v);
}
void put(QByteArray &b, int off, const QByteArray &bytes) { b.replace(off, bytes.size(), bytes); }
void put32(QByteArray &b, int off, int32_t v) { put(b, off, le32(v)); }
void putF64(QByteArray &b, int off, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int k = 0; k < 8; ++k) b[off + k] = char((v >> (8 * k)) & 0xFF);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file and folder under root with a digest of its content: equal trees mean
// nothing on disk changed.
QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        entries << (it.fileInfo().isDir() ? rel + QLatin1Char('/')
                                          : rel + QLatin1Char(' ') + QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    entries.sort();
    return entries;
}

// A writable standard with scales, each listing images whose picture files exist.
bool makeStandard(StandardContainer &s, const QString &name, const QList<QPair<QString, QStringList>> &scales)
{
    if (!s.NewStandard(name, QStringLiteral("Название"))) return false;
    for (const auto &scale : scales) {
        if (!s.AddScale(scale.first, QStringLiteral("Название шкалы"), 1.0f, LengthUnit::Pixel, 100)) return false;
        for (const QString &image : scale.second)
            if (!s.AppendImage(image) || !writeFile(s.GetImagePath(), "BM" + image.toUtf8())) return false;
    }
    return bool(s.SaveStandard());
}

QStringList imageNames(const StandardContainer &s, int i)
{
    QStringList names;
    for (int j = 0; j < s.GetImageCount(i); ++j) names << s.GetImageName(i, j);
    return names;
}

QStringList scaleNames(const StandardContainer &s)
{
    QStringList names;
    for (int i = 0; i < s.GetScaleCount(); ++i) names << s.GetScaleName(i);
    return names;
}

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

    void listStandards()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(s.ListStandards().empty());
        auto header = [](const QByteArray &name, const QByteArray &title, int size) {
            QByteArray b(size, '\0');
            put(b, 16, name);
            put(b, 116, title);
            return b;
        };
        QVERIFY(writeFile(dir.filePath("b.stn"), header("Бета", "Второй", FileSize)));
        QVERIFY(writeFile(dir.filePath("A.STN"), header("Alpha", "Первый", FileSize)));
        // Copies of Gamma.stn: one truncated, one whole under another file name. Neither
        // gets a second row "Gamma" that would load, save and delete Gamma.stn.
        QVERIFY(writeFile(dir.filePath("Gamma.stn"), header("Gamma", "Четвёртый", FileSize)));
        QVERIFY(writeFile(dir.filePath("Gamma (truncated).stn"), header("Gamma", "", FileSize - 1000)));
        QVERIFY(writeFile(dir.filePath("Gamma - copy.stn"), header("Gamma", "", FileSize)));
        QVERIFY(writeFile(dir.filePath("c.stn"), header("Другое имя", "Третий", FileSize)));
        QVERIFY(writeFile(dir.filePath("short.stn"), header("Short", "", 267)));
        QVERIFY(writeFile(dir.filePath("unterminated.stn"), QByteArray(268, 'n')));
        QVERIFY(writeFile(dir.filePath("unsafe.stn"), header("../evil", "", FileSize)));
        QVERIFY(writeFile(dir.filePath(".hidden.stn"), header("Hidden", "", FileSize)));
        QVERIFY(writeFile(dir.filePath("other.txt"), header("Other", "", FileSize)));
        QVERIFY(QDir(dir.path()).mkdir("folder.stn"));
        // CP1251 in the headers: decode the Cyrillic texts written above as UTF-8 bytes.
        for (const char *f : {"b.stn", "A.STN", "c.stn", "Gamma.stn"}) {
            QByteArray b = readFile(dir.filePath(f));
            for (int off : {16, 116}) {
                const QByteArray field = b.mid(off, off == 16 ? 100 : 152);
                put(b, off, encodeCp1251(QString::fromUtf8(field.left(field.indexOf('\0')))).value() + QByteArray(1, '\0'));
            }
            QVERIFY(writeFile(dir.filePath(f), b));
        }

        QStringList skipped;
        const auto list = s.ListStandards(&skipped);
        QStringList names, titles, files;
        for (const auto &e : list) {
            names << e.Name;
            titles << e.Title;
            files << QFileInfo(e.FilePath).fileName();
        }
        QCOMPARE(files, (QStringList{"A.STN", "b.stn", "c.stn", "Gamma.stn"}));
        QCOMPARE(names, (QStringList{"Alpha", "Бета", "Другое имя", "Gamma"}));
        QCOMPARE(titles, (QStringList{"Первый", "Второй", "Третий", "Четвёртый"}));
        QCOMPARE(skipped.size(), 5);
        QVERIFY(skipped.join('|').contains("«Gamma (truncated).stn» не включён в список стандартов: его размер 513276 байт"));
        QVERIFY(skipped.join('|').contains("«Gamma - copy.stn» не включён в список стандартов: стандарт «Gamma» хранится в файле «Gamma.stn»"));
        QVERIFY(skipped.join('|').contains("short.stn"));
        QVERIFY(skipped.join('|').contains("unterminated.stn"));
        QVERIFY(skipped.join('|').contains("unsafe.stn"));
        QCOMPARE(s.GetStandardName(), QStringLiteral("Новый стандарт")); // listing loads nothing
    }

    void newStandard()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(s.NewStandard(QStringLiteral("Сталь"), QStringLiteral("Название")));
        const QByteArray file = readFile(dir.filePath(QStringLiteral("Сталь.stn")));
        QCOMPARE(file.size(), FileSize);
        QCOMPARE(file.left(4), QByteArray("G2\0\1", 4));
        QCOMPARE(get32(file, 268), 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Сталь"))).isDir());
        QVERIFY(s.Writable());
        QCOMPARE(s.GetScaleCount(), 0);

        // An existing file of that stem is another standard's: refused, nothing changes.
        QVERIFY(writeFile(dir.filePath("Other.stn"), "precious"));
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        const Outcome o = s.NewStandard(QStringLiteral("Other"), QStringLiteral("x"));
        QVERIFY(!o);
        QCOMPARE(o.message(), QStringLiteral("Стандарт с указанным именем существует. Измените его."));
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
    }

    void addAndRenameScale()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{QStringLiteral("k1"), {QStringLiteral("a"), QStringLiteral("b")}}}));
        QVERIFY(QFileInfo(dir.filePath("Std/k1")).isDir());
        QCOMPARE(s.GetImagePath(), dir.filePath("Std/k1/b.bmp"));
        QCOMPARE(s.GetImagePathAt(0, 0), dir.filePath("Std/k1/a.bmp"));
        QCOMPARE(s.GetImagePathAt(0, 2), QString());
        QCOMPARE(s.GetImagePathAt(1, 0), QString());
        const QByteArray a = readFile(dir.filePath("Std/k1/a.bmp"));
        // Files the scale does not list move with its folder too, so the old one can go.
        QVERIFY(writeFile(dir.filePath("Std/k1/unlisted.BMP"), "BMx"));
        QVERIFY(writeFile(dir.filePath("Std/k1/.notes"), "n"));

        QVERIFY(s.EditScale(QStringLiteral("Зерно"), QStringLiteral("новое"), 0.5f, LengthUnit::Micrometre, 400));
        QVERIFY(!QFileInfo::exists(dir.filePath("Std/k1")));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Std/Зерно/unlisted.BMP"))), QByteArray("BMx"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Std/Зерно/.notes"))), QByteArray("n"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Std/Зерно/a.bmp"))), a);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Std/Зерно/b.bmp"))));
        QCOMPARE(s.GetImagePath(), dir.filePath(QStringLiteral("Std/Зерно/b.bmp")));

        StandardContainer t;
        t.SetFolder(dir.path());
        QVERIFY(t.LoadStandard(dir.filePath("Std.stn")));
        const ScaleProperties p = t.GetCurrentScaleProperties();
        QCOMPARE(p.Name, QStringLiteral("Зерно"));
        QCOMPARE(p.Title, QStringLiteral("новое"));
        QCOMPARE(p.PixelSize, 0.5f);
        QCOMPARE(p.Unit, LengthUnit::Micrometre);
        QCOMPARE(p.Magnification, 400);
    }

    // A standard whose Writable byte is 0 is never written: every change of it is refused
    // before anything on disk changes, or its new scales and pictures would be orphans.
    void readOnlyStandardRefusesEveryEdit_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("add scale") << 0;
        QTest::newRow("edit scale") << 1;
        QTest::newRow("rename scale") << 2;
        QTest::newRow("delete scale") << 3;
        QTest::newRow("retitle standard") << 4;
        QTest::newRow("rename standard") << 5;
        QTest::newRow("delete standard") << 6;
    }
    void readOnlyStandardRefusesEveryEdit()
    {
        QFETCH(int, operation);
        QTemporaryDir dir;
        {
            StandardContainer w;
            w.SetFolder(dir.path());
            QVERIFY(makeStandard(w, QStringLiteral("RO"), {{QStringLiteral("k1"), {QStringLiteral("a")}}}));
        }
        QByteArray bytes = readFile(dir.filePath("RO.stn"));
        bytes[3] = 0; // Writable
        QVERIFY(writeFile(dir.filePath("RO.stn"), bytes));
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(s.LoadStandard(dir.filePath("RO.stn")));
        QVERIFY(!s.Writable());
        const QStringList disk = tree(dir.path());

        Outcome o;
        switch (operation) {
        case 0: o = s.AddScale(QStringLiteral("k2"), QString(), 1.0f, LengthUnit::Micrometre, 100); break;
        case 1: o = s.EditScale(QStringLiteral("k1"), QStringLiteral("t"), 2.0f, LengthUnit::Micrometre, 200); break;
        case 2: o = s.EditScale(QStringLiteral("k9"), QString(), 1.0f, LengthUnit::Micrometre, 100); break;
        case 3: o = s.DeleteScale(); break;
        case 4: o = s.EditStandard(QStringLiteral("RO"), QStringLiteral("t")); break;
        case 5: o = s.EditStandard(QStringLiteral("RW"), QString()); break;
        case 6: o = s.DeleteStandard(); break;
        }
        QVERIFY(!o);
        QCOMPARE(o.message(), QStringLiteral("Стандарт «RO» только для чтения: его нельзя изменить."));
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.GetScaleCount(), 1);
        QCOMPARE(s.GetScaleName(0), QStringLiteral("k1"));
    }

    void editScaleKeepingItsNameTouchesNoPicture()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{QStringLiteral("k1"), {QStringLiteral("a")}}}));
        QVERIFY(writeFile(dir.filePath("Std/k1/foreign.txt"), "x"));
        const QStringList pictures = tree(dir.filePath("Std"));
        QVERIFY(s.EditScale(QStringLiteral("k1"), QStringLiteral("t2"), 1.0f, LengthUnit::Pixel, 250));
        QCOMPARE(tree(dir.filePath("Std")), pictures);
        QCOMPARE(get32(readFile(dir.filePath("Std.stn")), slot(0) + SMagn), 250);
    }

    // A picture that cannot be moved puts back the ones already moved.
    void failedScaleRenameChangesNothing()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{QStringLiteral("k1"), {QStringLiteral("a"), QStringLiteral("b")}}}));
        QVERIFY(QDir(dir.path()).mkpath("Std/k2"));
        QVERIFY(writeFile(dir.filePath("Std/k2/b.bmp"), "someone else's"));
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        const Outcome o = s.EditScale(QStringLiteral("k2"), QStringLiteral("t"), 2.0f, LengthUnit::Angstrom, 10);
        QVERIFY(!o);
        QVERIFY2(o.message().contains("b.bmp"), qPrintable(o.message()));
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
    }

    // A failed write of the standard file undoes the scale's folder and the record.
    void failedSaveUndoesAddScale()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {}));
        QVERIFY(QFile::remove(dir.filePath("Std.stn")));
        QVERIFY(QDir(dir.path()).mkdir("Std.stn")); // cannot be written
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        QVERIFY(!s.AddScale(QStringLiteral("k"), QString(), 1.0f, LengthUnit::Pixel, 100));
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
        QCOMPARE(s.GetScaleCount(), 0);
    }

    void deleteScale_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("newCurrent");
        QTest::newRow("scale 0 of 3") << 0 << QStringList{"k2", "k3"} << 0;
        QTest::newRow("scale 1 of 3") << 1 << QStringList{"k1", "k3"} << 0;
        QTest::newRow("scale 2 of 3") << 2 << QStringList{"k1", "k2"} << 1;
    }
    void deleteScale()
    {
        QFETCH(int, current);
        QFETCH(QStringList, left);
        QFETCH(int, newCurrent);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"),
                             {{"k1", {"a", "b"}}, {"k2", {"c"}}, {"k3", {"d", "e", "f"}}}));
        s.SetCurrentScale(current);
        const QString gone = s.GetCurrentScaleName();
        QVERIFY(s.DeleteScale());
        QVERIFY(!QFileInfo::exists(dir.filePath("Std/" + gone)));
        QCOMPARE(scaleNames(s), left);
        QCOMPARE(s.GetCurrentScaleIndex(), newCurrent);
        for (int i = 0; i < s.GetScaleCount(); ++i)
            for (int j = 0; j < s.GetImageCount(i); ++j) QVERIFY(QFileInfo::exists(s.GetImagePathAt(i, j)));
        StandardContainer t;
        t.SetFolder(dir.path());
        QVERIFY(t.LoadStandard(dir.filePath("Std.stn")));
        QCOMPARE(scaleNames(t), left);
        QCOMPARE(t.GetCurrentScaleIndex(), newCurrent);
        QCOMPARE(imageNames(t, 1), imageNames(s, 1));
    }

    // A picture that cannot be deleted keeps its scale and its standard, listing what is left.
    void undeletablePictureKeepsItsScale()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{"k1", {"a"}}, {"k2", {"b", "c", "d"}}}));
        QVERIFY(QFile::remove(dir.filePath("Std/k2/c.bmp")));
        QVERIFY(QDir(dir.path()).mkpath("Std/k2/c.bmp/inside")); // a folder: removing it as a file fails
        const Outcome o = s.DeleteStandard();
        QVERIFY(!o);
        QVERIFY2(o.message().contains("c.bmp"), qPrintable(o.message()));
        QCOMPARE(scaleNames(s), QStringList{"k2"});
        QCOMPARE(imageNames(s, 0), QStringList{"c"});
        QVERIFY(!QFileInfo::exists(dir.filePath("Std/k1")));
        QVERIFY(!QFileInfo::exists(dir.filePath("Std/k2/b.bmp")));
        QVERIFY(!QFileInfo::exists(dir.filePath("Std/k2/d.bmp")));
        StandardContainer t;
        t.SetFolder(dir.path());
        QVERIFY(t.LoadStandard(dir.filePath("Std.stn")));
        QCOMPARE(scaleNames(t), QStringList{"k2"});
        QCOMPARE(imageNames(t, 0), QStringList{"c"});
    }

    void deleteStandard_data()
    {
        QTest::addColumn<bool>("foreignFile");
        QTest::newRow("only its own pictures") << false;
        QTest::newRow("a foreign file in its folder") << true;
    }
    void deleteStandard()
    {
        QFETCH(bool, foreignFile);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Other"), {{"k", {"x"}}}));
        const QStringList other = tree(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{"k1", {"a", "b"}}, {"k2", {"c"}}}));
        if (foreignFile) QVERIFY(writeFile(dir.filePath("Std/notes.txt"), "keep"));
        QVERIFY(s.DeleteStandard());
        QCOMPARE(s.GetScaleCount(), 0);
        QStringList expected = other;
        if (foreignFile) expected << "Std/" << "Std/notes.txt " + QCryptographicHash::hash("keep", QCryptographicHash::Md5).toHex();
        expected.sort();
        QCOMPARE(tree(dir.path()), expected);
    }

    void renameStandard()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("A"), {{"k1", {"a", "b"}}, {"k2", {"c"}}}));
        const QByteArray c = readFile(dir.filePath("A/k2/c.bmp"));
        QVERIFY(s.EditStandard(QStringLiteral("Б"), QStringLiteral("новое название")));
        QCOMPARE(tree(dir.path()).filter(".bmp").size(), 3);
        for (const char *p : {"Б/k1/a.bmp", "Б/k1/b.bmp"}) QVERIFY(QFileInfo::exists(dir.filePath(QString::fromUtf8(p))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Б/k2/c.bmp"))), c);
        QVERIFY(!QFileInfo::exists(dir.filePath("A")));
        QVERIFY(!QFileInfo::exists(dir.filePath("A.stn")));
        QCOMPARE(s.GetImagePath(), dir.filePath(QStringLiteral("Б/k2/c.bmp")));
        StandardContainer t;
        t.SetFolder(dir.path());
        QVERIFY(t.LoadStandard(dir.filePath(QStringLiteral("Б.stn"))));
        QCOMPARE(t.GetStandardName(), QStringLiteral("Б"));
        QCOMPARE(t.GetStandardTitle(), QStringLiteral("новое название"));

        // Only the title: rewritten at once.
        QVERIFY(s.EditStandard(QStringLiteral("Б"), QStringLiteral("третье")));
        QVERIFY(t.LoadStandard(dir.filePath(QStringLiteral("Б.stn"))));
        QCOMPARE(t.GetStandardTitle(), QStringLiteral("третье"));
    }

    void refusedRenameChangesNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("B.stn exists") << "file";
        QTest::newRow("a picture cannot move") << "conflict";
        QTest::newRow("not writable") << "readonly";
    }
    void refusedRenameChangesNothing()
    {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("A"), {{"k1", {"a"}}, {"k2", {"c"}}}));
        if (setup == "file") QVERIFY(writeFile(dir.filePath("B.stn"), "another standard"));
        if (setup == "conflict") {
            QVERIFY(QDir(dir.path()).mkpath("B/k2"));
            QVERIFY(writeFile(dir.filePath("B/k2/c.bmp"), "stray"));
        }
        if (setup == "readonly") {
            QByteArray bytes = readFile(dir.filePath("A.stn"));
            bytes[3] = 0;
            QVERIFY(writeFile(dir.filePath("A.stn"), bytes));
            QVERIFY(s.LoadStandard(dir.filePath("A.stn")));
        }
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        const Outcome o = s.EditStandard(QStringLiteral("B"), QStringLiteral("new"));
        QVERIFY(!o);
        QVERIFY(!o.message().isEmpty());
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
    }

    void unsafeNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow(".") << ".";
        QTest::newRow("..") << "..";
        QTest::newRow("parent path") << "../evil";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("control character") << "a\nb";
        QTest::newRow("no CP1251 form") << QStringLiteral("标准");
        QTest::newRow("100 bytes") << QString(100, QChar(0x0416));
    }
    void unsafeNamesAreRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path() + "/std");
        QVERIFY(QDir(dir.path()).mkdir("std"));
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{"k1", {"a"}}}));
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        const Outcome results[] = {
            s.NewStandard(name, "t"),
            s.AddScale(name, "t", 1.0f, LengthUnit::Pixel, 100),
            s.EditScale(name, "t", 1.0f, LengthUnit::Pixel, 100),
            s.EditStandard(name, "t"),
        };
        for (const Outcome &o : results) {
            QVERIFY(!o);
            QVERIFY(!o.message().isEmpty());
        }
        QVERIFY(!s.AppendImage(name));
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
    }

    void refusedNamesAndTitles()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, QStringLiteral("Std"), {{QStringLiteral("Шкала"), {}}}));
        QVERIFY(!s.IsScaleNameFree(QStringLiteral("Шкала")));
        QVERIFY(s.IsScaleNameFree(QStringLiteral("шкала")));
        const QStringList disk = tree(dir.path());
        const QByteArray before = s.ToBytes();
        const Outcome duplicate = s.AddScale(QStringLiteral("Шкала"), QString(), 1.0f, LengthUnit::Pixel, 100);
        QCOMPARE(duplicate.message(), QStringLiteral("Шкала с указанным именем существует. Измените его."));
        QVERIFY(!s.NewStandard("n", QString(152, 'a')));
        QVERIFY(!s.EditStandard("Std", QString(152, 'a')));
        QVERIFY(!s.AddScale("n", QString(156, 'a'), 1.0f, LengthUnit::Pixel, 100));
        QVERIFY(!s.EditScale(QStringLiteral("Шкала"), QStringLiteral("日本"), 1.0f, LengthUnit::Pixel, 100));
        QVERIFY(!s.AddScale("n", "t", 1.0f, UnitFromStored(8), 100)); // no such length unit
        QCOMPARE(tree(dir.path()), disk);
        QCOMPARE(s.ToBytes(), before);
        // A scale of another case is a different scale with its own folder.
        QVERIFY(s.AddScale(QStringLiteral("шкала"), QString(), 1.0f, LengthUnit::Pixel, 100));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Std/шкала"))).isDir());
    }

    void removeImage_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("newCurrent");
        QTest::newRow("last of 3") << 2 << QStringList{"a", "b"} << 1;
        QTest::newRow("middle of 3") << 1 << QStringList{"a", "c"} << 0;
        QTest::newRow("first of 3") << 0 << QStringList{"b", "c"} << 0;
    }
    void removeImage()
    {
        QFETCH(int, current);
        QFETCH(QStringList, left);
        QFETCH(int, newCurrent);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, "Std", {{"k", {"a", "b", "c"}}}));
        s.SetCurrentImage(current);
        s.RemoveImage();
        QCOMPARE(imageNames(s, 0), left);
        QCOMPARE(s.Scale(0).CurrentImage, newCurrent);
        QCOMPARE(s.Scale(0).ImageNames[2], QString());
    }

    void moveImage_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("newCurrent");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("first up") << abc << 0 << -1 << abc << 0;
        QTest::newRow("last down") << abc << 2 << 1 << abc << 2;
        QTest::newRow("single image") << QStringList{"a"} << 0 << 1 << QStringList{"a"} << 0;
        QTest::newRow("middle down") << abc << 1 << 1 << QStringList{"a", "c", "b"} << 2;
        QTest::newRow("middle up") << abc << 1 << -1 << QStringList{"b", "a", "c"} << 0;
    }
    void moveImage()
    {
        QFETCH(QStringList, names);
        QFETCH(int, current);
        QFETCH(int, step);
        QFETCH(QStringList, after);
        QFETCH(int, newCurrent);
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, "Std", {{"k", names}}));
        const QStringList disk = tree(dir.path());
        s.SetCurrentImage(current);
        s.MoveImage(step);
        QCOMPARE(imageNames(s, 0), after);
        QCOMPARE(s.Scale(0).CurrentImage, newCurrent);
        QCOMPARE(tree(dir.path()), disk); // pictures follow their names
    }

    void imageNameChecks()
    {
        QTemporaryDir dir;
        StandardContainer s;
        s.SetFolder(dir.path());
        QVERIFY(makeStandard(s, "Std", {{"k", {"a"}}}));
        QVERIFY(!s.IsImageNameFree("a"));
        QVERIFY(s.IsImageNameFree("b"));
        QVERIFY(writeFile(dir.filePath("Std/k/stray.bmp"), "x"));
        QVERIFY(!s.IsImageNameFree("stray"));
        QVERIFY(!s.AppendImage("a"));
        QVERIFY(s.AppendImage("b"));
        QCOMPARE(s.Scale(0).CurrentImage, 1);

        // A scale without images accepts every name, also one whose picture lies in its folder.
        QVERIFY(s.AddScale("empty", "", 1.0f, LengthUnit::Pixel, 100));
        QVERIFY(writeFile(dir.filePath("Std/empty/old.bmp"), "x"));
        QVERIFY(s.IsImageNameFree("old"));
    }
};

QTEST_GUILESS_MAIN(StandardContainerTest)
#include "test_standard_container.moc"
