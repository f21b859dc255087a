// The window's memory between runs: each file dialog's last folder, written as soon as
// a file is chosen and offered only while the folder exists; the window's layout read
// back only within what can be meant.
#include "workspace/window_memory.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

// Points the remembered folders and the window layout at INI files in a temporary directory, then
// reads them back through fresh objects, so what passes has gone through the file and not through
// memory. DialogFolders writes on Remember once it has a store path, while WindowLayout is written
// by an explicit Save. Values that cannot be used come back as the caller's fallback path or as
// -1.
class WindowMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void eachDialogItsOwnFolder()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Gradix.ini");
        const QString pictures = dir.filePath("Снимки");
        const QString projects = dir.filePath("Проекты");
        QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(projects));

        DialogFolders folders;
        folders.SetStorePath(ini);
        QCOMPARE(folders.StartFolder(FileDialogKind::AddFields, "/fallback"), QStringLiteral("/fallback"));
        // A file path is reduced to its folder, while a path that is itself a folder is kept
        // whole, as the ScanFile call shows. An empty path records nothing, so LoadProject still
        // gives the fallback below.
        folders.Remember(FileDialogKind::AddFields, pictures + "/a.jpg");
        folders.Remember(FileDialogKind::SaveProject, projects + "/мой.gwb");
        folders.Remember(FileDialogKind::LoadProject, QString()); // cancelled
        folders.Remember(FileDialogKind::ScanFile, projects);      // a folder chosen as such

        // Written at once: a new reader over the same file finds them.
        DialogFolders read;
        read.Load(QSettings(ini, QSettings::IniFormat));
        QCOMPARE(read.StartFolder(FileDialogKind::AddFields, "/fallback"), pictures);
        // AddFields already has a folder here, yet this dialog gets the fallback: one kind does
        // not borrow from another.
        QCOMPARE(read.StartFolder(FileDialogKind::ReferencePictures, "/fallback"), QStringLiteral("/fallback"));
        QCOMPARE(read.StartFolder(FileDialogKind::LoadProject, "/fallback"), QStringLiteral("/fallback"));
        QCOMPARE(read.StartFolder(FileDialogKind::ScanFile, "/fallback"), projects);
        // A save dialog keeps its suggested name and takes the remembered folder.
        QCOMPARE(read.StartPath(FileDialogKind::SaveProject, "/elsewhere/2026-12-18-1"), projects + "/2026-12-18-1");
        QCOMPARE(read.StartPath(FileDialogKind::ExportResults, "/elsewhere/r.csv"), QStringLiteral("/elsewhere/r.csv"));

        // A folder gone since is not offered, but stays remembered should it come back.
        QVERIFY(QDir(pictures).removeRecursively());
        // The folder was deleted after Load, so existence has to be tested when the folder is
        // asked for, not when the settings are read.
        QCOMPARE(read.StartFolder(FileDialogKind::AddFields, "/fallback"), QStringLiteral("/fallback"));
        QCOMPARE(read.Folder(FileDialogKind::AddFields), pictures);

        // Saved whole with the rest of the window's settings.
        const QString copy = dir.filePath("copy.ini");
        {
            // The scope matters: QSettings writes pending changes at the latest when destroyed, so
            // the file is complete before the next reader opens it.
            QSettings out(copy, QSettings::IniFormat);
            read.Save(out);
        }
        DialogFolders again;
        again.Load(QSettings(copy, QSettings::IniFormat));
        QCOMPARE(again.Folder(FileDialogKind::SaveProject), projects);
        QCOMPARE(again.Folder(FileDialogKind::ScanFile), projects);
    }

    void layoutWithinReason_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QVariant>("tool");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<int>("expectedTool");
        QTest::newRow("kept") << QVariant(2) << QVariant(1) << 2 << 1;
        QTest::newRow("first page, pointer") << QVariant(0) << QVariant(0) << 0 << 0;
        // Load is given 3 pages, so the valid pages are 0 to 2 and 3 is the first value refused.
        QTest::newRow("past the last page") << QVariant(3) << QVariant(2) << -1 << -1;
        QTest::newRow("negative") << QVariant(-1) << QVariant(-5) << -1 << -1;
        // QVariant::toInt turns such text into 0, which is a valid page and tool; only its success
        // flag tells the two apart.
        QTest::newRow("not numbers") << QVariant("Эталоны") << QVariant("line") << -1 << -1;
        QTest::newRow("missing") << QVariant() << QVariant() << -1 << -1;
    }
    void layoutWithinReason()
    {
        QFETCH(QVariant, page);
        QFETCH(QVariant, tool);
        QFETCH(int, expectedPage);
        QFETCH(int, expectedTool);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Gradix.ini");
        {
            QSettings settings(ini, QSettings::IniFormat);
            // An invalid variant stands for a key that is left out of the file altogether.
            if (page.isValid())
                settings.setValue("MainWindow/Page", page);
            if (tool.isValid())
                settings.setValue("MainWindow/Tool", tool);
        }
        WindowLayout layout;
        layout.Load(QSettings(ini, QSettings::IniFormat), 3);
        QCOMPARE(layout.page, expectedPage);
        QCOMPARE(layout.tool, expectedTool);
    }

    void layoutRoundTrip()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Gradix.ini");
        WindowLayout layout;
        // The lengths are passed explicitly because both arrays hold a zero byte; taken as a C
        // string, the second would be empty.
        layout.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6);
        layout.splitterState = QByteArray("\x00\xff", 2);
        layout.page = 1;
        layout.tool = 1;
        {
            QSettings settings(ini, QSettings::IniFormat);
            layout.Save(settings);
        }
        WindowLayout read;
        read.Load(QSettings(ini, QSettings::IniFormat), 3);
        QCOMPARE(read.geometry, layout.geometry);
        QCOMPARE(read.splitterState, layout.splitterState);
        QCOMPARE(read.page, 1);
        QCOMPARE(read.tool, 1);
    }
};

QTEST_GUILESS_MAIN(WindowMemoryTest)
#include "test_window_memory.moc"
