// The program run as a process: a termination request writes the workspace like a close.
#include <QtTest>

#include <csignal>

class AppTerminationTest : public QObject {
    Q_OBJECT
private slots:
    void terminationWritesTheWorkspace()
    {
        QTemporaryDir home;
        QProcess gradix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GRADIX_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        gradix.setProcessEnvironment(env);
        gradix.start(QStringLiteral(GRADIX_BIN_DIR "/gradix"), {});
        QVERIFY(gradix.waitForStarted());

        // The working folders appear during start-up; give the event loop time to run.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.filePath(QStringLiteral("GWBase"))).isDir(), 20000);
        QTest::qWait(1500);
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Data/data.gwb"))));

        ::kill(pid_t(gradix.processId()), SIGTERM);
        QVERIFY(gradix.waitForFinished(20000));
        QCOMPARE(gradix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gradix.exitCode(), 0);
        QCOMPARE(QFileInfo(home.filePath(QStringLiteral("Data/data.gwb"))).size(), 562136);
        QCOMPARE(QFileInfo(home.filePath(QStringLiteral("Data/data.mst"))).size(), 9608);
    }
};

QTEST_GUILESS_MAIN(AppTerminationTest)
#include "test_app_termination.moc"
