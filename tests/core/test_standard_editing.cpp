// Editing standards on disk: listing, creating, renaming and deleting standards, scales
// and reference pictures; a refused or failed change leaves the folder as it was.
#include "formats/cp1251.h"
#include "standard_file_fixtures.h"
#include "standards/standard_container.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;
using namespace standard_files;

class StandardEditingTest : public QObject {
    Q_OBJECT
private slots:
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

QTEST_GUILESS_MAIN(StandardEditingTest)
#include "test_standard_editing.moc"
