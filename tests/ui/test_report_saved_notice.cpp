#include "mainwindow/report_saved_notice.h"
#include "scripted_prompter.h"

#include <QDir>
#include <QtTest>

using namespace gradix;

// The notice after a report was written with no application to show it.
class ReportSavedNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void savedReportIsNamedAndItsFolderOffered_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("folderOpens");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("declined") << false << true << 0 << false;
        QTest::newRow("opened") << true << true << 1 << false;
        QTest::newRow("folder cannot be opened") << true << false << 1 << true;
    }

    void savedReportIsNamedAndItsFolderOffered()
    {
        QFETCH(bool, answer);
        QFETCH(bool, folderOpens);
        QFETCH(int, opened);
        QFETCH(bool, errorShown);
        const QString path = QStringLiteral("/home/lab/Gradix/Reports/Отчёт 18.12.2026.docx");
        ScriptedPrompter prompter;
        prompter.expectQuestion(QStringLiteral("Отчёт сохранён в файл\n") + QDir::toNativeSeparators(path),
                                QStringLiteral("Автоотчёт"), answer);
        if (errorShown)
            prompter.expectError(QStringLiteral("/home/lab/Gradix/Reports"), QStringLiteral("Ошибка"));
        QList<QUrl> folders;
        ShowReportSavedNotice(prompter, path, [&](const QUrl &url) {
            folders << url;
            return folderOpens;
        });
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QCOMPARE(folders.size(), opened);
        if (opened)
            QCOMPARE(folders.front(), QUrl::fromLocalFile(QStringLiteral("/home/lab/Gradix/Reports")));
    }
};

QTEST_MAIN(ReportSavedNoticeTest)
#include "test_report_saved_notice.moc"
