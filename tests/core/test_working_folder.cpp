#include "workspace/working_folder.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

class WorkingFolderTest : public QObject {
    Q_OBJECT
private slots:
    void homeWinsAndIsCreated()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("дом/gradix"));
        QCOMPARE(ResolveWorkingFolder(home, tmp.path(), tmp.filePath(QStringLiteral("appdata"))), home + '/');
        QVERIFY(QFileInfo(home).isDir());
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("appdata"))));
    }

    void writableExecutableFolder()
    {
        QTemporaryDir tmp;
        const QString appData = tmp.filePath(QStringLiteral("appdata"));
        QCOMPARE(ResolveWorkingFolder(QString(), tmp.path() + '/', appData), tmp.path() + '/');
        QVERIFY(!QFileInfo::exists(appData));
        // The write probe leaves nothing behind.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    }

    void unwritableExecutableFolderFallsBackToAppData()
    {
        QTemporaryDir tmp;
        // Below a plain file nothing can be created, whoever runs the test.
        const QString file = tmp.filePath(QStringLiteral("plain"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString appData = tmp.filePath(QStringLiteral("share/Gradix"));
        QVERIFY(!CanCreateFilesIn(file + QStringLiteral("/bin")));
        QVERIFY(!CanCreateFilesIn(file));
        QCOMPARE(ResolveWorkingFolder(QString(), file + QStringLiteral("/bin"), appData), appData + '/');
        QVERIFY(QFileInfo(appData).isDir());
    }

    void relativeHomeBecomesAbsolute()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir::setCurrent(tmp.path()));
        QCOMPARE(ResolveWorkingFolder(QStringLiteral("work/../w"), QString(), QString()), tmp.path() + "/w/");
    }
};

QTEST_GUILESS_MAIN(WorkingFolderTest)
#include "test_working_folder.moc"
