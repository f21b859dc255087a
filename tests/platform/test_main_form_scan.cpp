// ScanerBnt in the main window, with SANE's `test` backend as the scanner: pages read by
// the button become fields of the project, and the scan menu names them.
#include "main_form_driver.h"
#include "sane_test_config.h"
#include "scan/scan_controller.h"
#include "scan/scan_progress_dialog.h"
#include "scan/scan_naming.h"
#include "scripted_prompter.h"
#include "settled_sane_session.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace gradix;

namespace {

// The scanner and options the operator would pick in the two dialogs: `source` is the
// index in the device's own list (0 the flatbed, 1 the feeder of the test device).
void AnswerScanQuestions(ScanController &scanner, int source)
{
    scanner.setChooseDevice([](const QString &) { return std::optional<QString>(QStringLiteral("test:0")); });
    scanner.setAskOptions([source](const ScanOptionChoices &choices, const ScanOptions &initial) {
        ScanOptions o = initial;
        o.source = choices.sources.value(source);
        o.mode = QStringLiteral("Color");
        return std::optional<ScanOptions>(o);
    });
}

QAction *ScanMenuItem(TMainForm &form, const char *name)
{
    QToolButton *button = FindControl<QToolButton>(&form, "ScanerBnt");
    return button->menu() ? button->menu()->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

QStringList FieldFileNames(TMainForm &form)
{
    QStringList names;
    for (int i = 0; i < form.Space().FieldCount(); ++i)
        names << QFileInfo(form.Space().Fields().GetFieldPath(i)).fileName();
    return names;
}

} // namespace

class TestMainFormScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_config.isValid()); }

    void scanButtonAddsThePagesAsFields()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QToolButton *button = FindControl<QToolButton>(form.get(), "ScanerBnt");
        QCOMPARE(button->toolTip(), QStringLiteral("Сканирование"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Сканирование"));
        QVERIFY(!button->isEnabled()); // no scanner backend given yet
        QVERIFY(button->menu());
        QStringList items;
        for (QAction *a : button->menu()->actions()) items << a->text();
        QCOMPARE(items, (QStringList{QStringLiteral("Выбор сканера"), QStringLiteral("Сохранить как..."),
                                     QStringLiteral("Автонумерация")}));
        QVERIFY(ScanMenuItem(*form, "AutoNum")->isChecked());

        form->SetScanner(std::make_shared<SettledSaneBackend>());
        QVERIFY(button->isEnabled());
        // The menu is the button's right-click menu too.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(button, &rightClick);
        QTRY_VERIFY(button->menu()->isVisible());
        button->menu()->hide();
        AnswerScanQuestions(*form->Scanner(), 1);
        bool disabledWhileScanning = false;
        connect(form->Scanner(), &ScanController::scanStarted, this,
                [&] { disabledWhileScanning = !form->isEnabled(); });
        QSignalSpy finished(form->Scanner(), &ScanController::scanFinished);
        ClickControl(form.get(), "ScanerBnt");
        QVERIFY(finished.wait(30000));
        QVERIFY(disabledWhileScanning);
        QVERIFY(form->isEnabled());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));

        // The feeder's ten pages, in order, each a field of the project; the last is shown.
        QStringList expected;
        for (int i = 0; i < 10; ++i) expected << QStringLiteral("NewImage%1.jpg").arg(i);
        QCOMPARE(FieldFileNames(*form), expected);
        const QString image = dir.path() + QStringLiteral("/Image/");
        QCOMPARE(form->Space().Fields().GetFieldPath(0), image + QStringLiteral("NewImage0.jpg"));
        QCOMPARE(form->Space().CurrentField(), 9);
        const QSize page = QImageReader(image + QStringLiteral("NewImage9.jpg")).size();
        QVERIFY(page.isValid() && !page.isEmpty());
        QCOMPARE(form->FieldSize(), page);
        QVERIFY(!form->PlaceholderShown());
        QCOMPARE(form->Scanner()->naming().ScanCounter, 10);
    }

    // The flatbed gives one page a press; the menu's items change where the next one goes.
    void scanMenuNamesThePages()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        // A page of an earlier run is not replaced: numbering moves past it.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Image")));
        QFile earlier(dir.path() + QStringLiteral("/Image/NewImage0.jpg"));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        form->SetScanner(std::make_shared<SettledSaneBackend>());
        AnswerScanQuestions(*form->Scanner(), 0);
        auto scanOnce = [&] {
            QSignalSpy finished(form->Scanner(), &ScanController::scanFinished);
            ClickControl(form.get(), "ScanerBnt");
            return finished.wait(30000);
        };

        QVERIFY(scanOnce());
        QCOMPARE(FieldFileNames(*form), QStringList{QStringLiteral("NewImage1.jpg")});
        QCOMPARE(ReadWholeFile(dir.path() + QStringLiteral("/Image/NewImage0.jpg")), QByteArray("earlier"));

        // "Автонумерация" off: the base path itself, replaced and added again each time.
        QAction *autoNum = ScanMenuItem(*form, "AutoNum");
        autoNum->trigger();
        QVERIFY(!autoNum->isChecked());
        QVERIFY(!form->Scanner()->naming().AutoNum);
        QCOMPARE(form->Scanner()->naming().ScanCounter, 0);
        QVERIFY(scanOnce());
        QVERIFY(scanOnce());
        QCOMPARE(FieldFileNames(*form), (QStringList{QStringLiteral("NewImage1.jpg"), QStringLiteral("NewImage.jpg"),
                                                     QStringLiteral("NewImage.jpg")}));

        // "Сохранить как..." with the bitmap filter: probe0.bmp; numbering back on.
        const QString probe = dir.path() + QStringLiteral("/probe.jpg");
        prompter.expectSaveFileWithFilter(probe, 1, ScanNaming::SaveDialogTitle());
        ScanMenuItem(*form, "SaveScanAs")->trigger();
        autoNum->trigger();
        QVERIFY(autoNum->isChecked());
        QVERIFY(scanOnce());
        QCOMPARE(form->Space().Fields().GetFieldPath(3), dir.path() + QStringLiteral("/probe0.bmp"));
        QCOMPARE(QImageReader(dir.path() + QStringLiteral("/probe0.bmp")).format(), QByteArray("bmp"));
        QCOMPARE(form->Space().CurrentField(), 3);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    // The choice of scanner is asked once and kept; cancelling the options asks nothing more.
    void scannerChoiceFromTheMenu()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        form->SetScanner(std::make_shared<SettledSaneBackend>());
        int asked = 0;
        form->Scanner()->setChooseDevice([&](const QString &) {
            ++asked;
            return std::optional<QString>(QStringLiteral("test:1"));
        });
        form->Scanner()->setAskOptions([](const ScanOptionChoices &, const ScanOptions &) { return std::optional<ScanOptions>(); });
        ScanMenuItem(*form, "ScannerChoice")->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(form->Scanner()->device(), QStringLiteral("test:1"));
        ClickControl(form.get(), "ScanerBnt"); // options cancelled: no scan
        QCOMPARE(asked, 1);
        QVERIFY(!form->Scanner()->isScanning());
        QVERIFY(form->isEnabled());
        QCOMPARE(form->Space().FieldCount(), 0);
        QVERIFY(prompter.problems().isEmpty());
    }

private:
    SaneTestConfig m_config;
};

QTEST_MAIN(TestMainFormScan)
#include "test_main_form_scan.moc"
