#include "formats/image_io.h"
#include "measure/magnification_scales.h"
#include "measure/scale_matching.h"
#include "project/field_container.h"
#include "project/grading.h"
#include "standards/thumbnail_cache.h"
#include "workspace/workspace_paths.h"
#include "workspace/zoom_levels.h"
#include "workspace_fixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

class WorkspaceLogicTest : public QObject {
    Q_OBJECT
private slots:
    void workingFoldersAreCreatedInOrderAndKept()
    {
        QTemporaryDir dir;
        const WorkspacePaths paths = WorkspacePaths::ForFolder(dir.path());
        QCOMPARE(paths.ProgramFolder, dir.path() + "/");
        QCOMPARE(paths.ProjectPath, dir.path() + "/Data/data.gwb");
        QCOMPARE(paths.ScalesPath, dir.path() + "/Data/data.mst");
        QCOMPARE(paths.GridSettingsPath, dir.path() + "/Config/Grid.data");
        QCOMPARE(paths.StandardsMask, dir.path() + "/Stencil/*.stn");
        QCOMPARE(paths.CaptureFramePath, dir.path() + "/Image/Кадр.jpg");
        QCOMPARE(paths.Folders(),
                 QStringList({dir.path() + "/Data/", dir.path() + "/Stencil/", dir.path() + "/Config/",
                              dir.path() + "/Image/", dir.path() + "/GWBase/"}));

        // An existing folder keeps its files; a file where a folder belongs is reported.
        QDir().mkpath(dir.path() + "/Data");
        QFile keep(dir.path() + "/Data/keep.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("x");
        keep.close();
        QFile blocker(dir.path() + "/GWBase");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(CreateWorkingFolders(paths), QStringList{paths.GWBaseFolder});
        for (const char *name : {"Data", "Stencil", "Config", "Image"})
            QVERIFY2(QFileInfo(dir.path() + "/" + name).isDir(), name);
        QVERIFY(QFile::exists(dir.path() + "/Data/keep.txt"));
    }

    void zoomItems()
    {
        QCOMPARE(ZoomItemTexts(), QStringList({"x(1/8)", "x(1/4)", "x(1/2)", "x(1/1)", "x(5/4)", "x(3/2)", "x(2/1)"}));
        QCOMPARE(ZoomFactorForItem(0, 1.0f), 0.125f);
        QCOMPARE(ZoomFactorForItem(4, 1.0f), 1.25f);
        QCOMPARE(ZoomFactorForItem(6, 1.0f), 2.0f);
        QCOMPARE(ZoomFactorForItem(-1, 0.5f), 0.5f);
        QCOMPARE(ZoomFactorForItem(7, 1.5f), 1.5f);
    }

    void standardBinding()
    {
        QVERIFY(ProjectMatchesStandard("", "Зерно"));
        QVERIFY(ProjectMatchesStandard("Зерно", "Зерно"));
        QVERIFY(!ProjectMatchesStandard("зерно", "Зерно")); // letter case counts
        QVERIFY(!ProjectMatchesStandard("Зерно", ""));
        QCOMPARE(StandardChangeQuestion("A", "B"),
                 QStringLiteral("ВНИМАНИЕ! База содержит данные по стандарту A При переходе на стандарт B "
                                "Результаты анализа будут утеряны! Продолжить?"));
        QCOMPARE(StandardChangeCaption(), QStringLiteral("Смена действующего стандарта"));
    }

    void valueColumn()
    {
        FieldContainer fields;
        for (int i = 0; i < 5; ++i)
            QVERIFY(fields.AddField(QStringLiteral("/f/%1.jpg").arg(i)));
        const uint8_t values[5] = {1, 3, 0, 4, 2};
        for (int i = 0; i < 5; ++i) {
            fields.SetCurrentField(i);
            fields.SetValue(7, values[i]);
        }
        const QStringList names = {"Б1", "Б2", "Б3"};
        // Position 4 lies beyond the scale's three references: no name.
        QCOMPARE(ValueColumnTexts(fields, 7, names, true), QStringList({"Б1", "Б3", "-", "-", "Б2"}));
        QCOMPARE(ValueColumnTexts(fields, 7, names, false), QStringList({"-", "-", "-", "-", "-"}));
        QCOMPARE(ValueColumnTexts(fields, 7, {}, true), QStringList({"-", "-", "-", "-", "-"}));
        QCOMPARE(ValueColumnTexts(fields, 6, names, true), QStringList({"-", "-", "-", "-", "-"}));
        QCOMPARE(ValueText(0, names), QStringLiteral("-"));
        QCOMPARE(ValueText(3, names), QStringLiteral("Б3"));
        QCOMPARE(ValueText(101, names), QStringLiteral("-"));
    }

    void magnificationScaleMatching_data()
    {
        QTest::addColumn<double>("pixelSize");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        QTest::newRow("last of two matches") << 0.5 << 3 << 0 << 4;
        QTest::newRow("single match") << 0.25 << 3 << 0 << 2;
        QTest::newRow("same size, other unit") << 0.25 << 4 << 3 << 3;
        QTest::newRow("no match keeps the choice") << 0.7 << 3 << 1 << 1;
        QTest::newRow("no match keeps no choice") << 0.7 << 3 << -1 << -1;
        QTest::newRow("record beyond Count ignored") << 9.0 << 3 << 0 << 0;
    }
    void magnificationScaleMatching()
    {
        QFETCH(double, pixelSize);
        QFETCH(int, unit);
        QFETCH(int, current);
        QFETCH(int, expected);
        MagnificationScaleTable table;
        table.Count = 4;
        table.Scales[0] = {"a", 0.5, LengthUnit::Micrometre};
        table.Scales[1] = {"b", 0.25, LengthUnit::Micrometre};
        table.Scales[2] = {"c", 0.25001, LengthUnit::Micrometre};
        table.Scales[3] = {"d", 0.5, LengthUnit::Micrometre};
        table.Scales[4] = {"unused", 9.0, LengthUnit::Micrometre};
        QCOMPARE(MatchMagnificationScaleItem(table, pixelSize, UnitFromStored(unit), current), expected);
    }

    void thumbnailsKeepOrderAndGaps()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.bmp"), b = dir.filePath("b.bmp"), c = dir.filePath("c.bmp");
        QCOMPARE(WriteFixturePicture(a, QSize(200, 100), Qt::red), QString());
        QCOMPARE(WriteFixturePicture(c, QSize(100, 300), Qt::blue), QString());
        QFile broken(dir.filePath("broken.bmp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("BM not a bitmap");
        broken.close();

        ThumbnailCache cache;
        const auto glyphs = cache.Glyphs({a, b, c, broken.fileName()});
        QCOMPARE(glyphs.size(), size_t(4));
        QVERIFY(glyphs[0].exists);
        QCOMPARE(glyphs[0].image.size(), QSize(69, 34));
        QVERIFY(!glyphs[1].exists);
        QVERIFY(glyphs[1].image.isNull());
        QCOMPARE(glyphs[2].image.size(), QSize(23, 70));
        QCOMPARE(glyphs[2].image.format(), QImage::Format_RGB32);
        QVERIFY(glyphs[3].exists);
        QVERIFY(glyphs[3].image.isNull());
        // Smoothly rescaled: the red picture stays red in the glyph's corner.
        QCOMPARE(QColor(glyphs[0].image.pixel(66, 2)), QColor(Qt::red));
    }

    void thumbnailsAreCachedUntilTheFileChanges()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.bmp");
        QCOMPARE(WriteFixturePicture(a, QSize(140, 70), Qt::green), QString());
        ThumbnailCache cache;
        const QImage first = cache.Glyphs({a})[0].image;
        QCOMPARE(first.size(), QSize(70, 35));
        QCOMPARE(cache.Size(), 1);
        // Held, not decoded again: the very same pixels are handed out.
        QCOMPARE(cache.Glyphs({a})[0].image.constBits(), first.constBits());

        // Another picture under the same name: new size and time, new glyph.
        QCOMPARE(WriteFixturePicture(a, QSize(100, 100), Qt::yellow), QString());
        QFile file(a);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        const QImage second = cache.Glyphs({a})[0].image;
        QCOMPARE(second.size(), QSize(69, 69));
        QCOMPARE(QColor(second.pixel(60, 5)), QColor(Qt::yellow));

        // A removed file is reported missing even though a glyph is held for it.
        QVERIFY(QFile::remove(a));
        QVERIFY(!cache.Glyphs({a})[0].exists);
    }

    void thumbnailCacheKeepsItsCapacity()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.bmp").arg(i));
            QCOMPARE(WriteFixturePicture(paths.last(), QSize(20, 20), Qt::gray), QString());
        }
        ThumbnailCache cache(4);
        cache.Glyphs(paths.mid(0, 3));
        cache.Glyphs(paths.mid(3, 3));
        QVERIFY(cache.Size() <= 4);
        // The latest request is still held whole.
        const auto again = cache.Glyphs(paths.mid(3, 3));
        for (const StripGlyph &g : again)
            QCOMPARE(g.image.size(), QSize(70, 70));
        QVERIFY(cache.Size() <= 4);
    }
};

QTEST_GUILESS_MAIN(WorkspaceLogicTest)
#include "test_workspace_logic.moc"
