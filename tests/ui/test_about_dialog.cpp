// The About box: version and Qt version shown, the licence text built in and reachable,
// the working folder shown as a link that opens exactly that folder (also when its name
// holds characters that mean something in a URL or in rich text).
#include "scripted_prompter.h"

#include "dialogs/about_dialog.h"
#include "gradix_version.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace gradix;

class AboutDialogTest : public QObject {
    Q_OBJECT

    static QString labelText(const TAboutDlg &dialog, const char *name)
    {
        const auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
    }

private slots:
    void showsVersionsAndLicence()
    {
        QTemporaryDir folder;
        ScriptedPrompter prompter;
        TAboutDlg dialog(folder.path(), prompter);
        QCOMPARE(labelText(dialog, "ProgramVersion"), QStringLiteral("Версия ") + QLatin1String(kVersion));
        QVERIFY(labelText(dialog, "QtVersion").startsWith(QStringLiteral("Qt ") + QLatin1String(qVersion())));
        QVERIFY(labelText(dialog, "Licence").contains(QStringLiteral("GPL-3.0-or-later")));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("ProgramVersion"))->accessibleName(),
                 labelText(dialog, "ProgramVersion"));

        // The licence button opens the full text, once, however often it is pressed.
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("LicenceButton"));
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), QStringLiteral("Текст лицензии"));
        button->click();
        button->click();
        const auto windows = dialog.findChildren<QDialog *>(QStringLiteral("LicenceWindow"));
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
        const QString text = windows.first()->findChild<QPlainTextEdit *>(QStringLiteral("LicenceText"))->toPlainText();
        QVERIFY(text.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")));
        QVERIFY(text.contains(QStringLiteral("Version 3, 29 June 2007")));
        QVERIFY(text.contains(QStringLiteral("END OF TERMS AND CONDITIONS")));
        QVERIFY(prompter.problems().isEmpty());
    }

    void workingFolderLinkOpensIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Gradix");
        QTest::newRow("cyrillic and blanks") << QStringLiteral("Рабочая папка");
        QTest::newRow("URL and markup characters") << QStringLiteral("lab #1 & <b>x</b> 100%");
    }
    void workingFolderLinkOpensIt()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString folder = root.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        ScriptedPrompter prompter;
        TAboutDlg dialog(folder + QLatin1Char('/'), prompter);
        QList<QUrl> opened;
        dialog.setFolderOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });

        auto *link = dialog.findChild<QLabel *>(QStringLiteral("WorkingFolder"));
        QVERIFY(link);
        QCOMPARE(link->accessibleName(), QStringLiteral("Рабочая папка: ") + folder);
        // What the operator reads is the path itself, not markup.
        QTextDocument shown;
        shown.setHtml(link->text());
        QCOMPARE(shown.toPlainText(), QStringLiteral("Рабочая папка: ") + folder);

        emit link->linkActivated(QStringLiteral("ignored"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toLocalFile(), folder);
        QVERIFY(prompter.problems().isEmpty());
    }

    void folderThatCannotBeOpenedIsReported()
    {
        QTemporaryDir root;
        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("не задана программа для просмотра папок"))
            .expectError(QStringLiteral("Рабочей папки"));
        TAboutDlg dialog(root.path(), prompter);
        dialog.setFolderOpener([](const QUrl &) { return false; });
        dialog.OpenWorkingFolder();

        const QString gone = root.filePath(QStringLiteral("gone"));
        TAboutDlg missing(gone, prompter);
        int calls = 0;
        missing.setFolderOpener([&calls](const QUrl &) { return ++calls > 0; });
        missing.OpenWorkingFolder();
        QCOMPARE(calls, 0);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }
};

QTEST_MAIN(AboutDialogTest)
#include "test_about_dialog.moc"
