// The scan button, its menu and its dialogs, with SANE's `test` backend as the scanner.
#include "sane_scanner.h"
#include "sane_test_config.h"
#include "scan/scan_controller.h"
#include "scan/scan_options_dialog.h"
#include "scan/scan_progress_dialog.h"
#include "scan/scanner_choice_dialog.h"
#include "scripted_prompter.h"
#include "settled_sane_session.h"
#include "workspace/window_memory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

const QString Feeder = QStringLiteral("Automatic Document Feeder");

// Replaces only the source and the mode; resolution and area stay as the controller offered them.
ScanOptions colourFrom(const QString &source, const ScanOptions &initial)
{
    ScanOptions o = initial;
    o.source = source;
    o.mode = QStringLiteral("Color");
    return o;
}

} // namespace

// Every function starts with its own folder and window. Controllers live inside the functions and
// come from makeController(), which ties them to both and collects the added pages in m_added.
class TestScanController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_config.isValid()); }

    // Runs before each test function. Both parts of the configuration are written again because
    // some functions change them: one empties the backend list, another slows the reads down.
    void init()
    {
        QVERIFY(m_config.writeBackends("test\n"));
        QVERIFY(m_config.write({}));
        // Replacing the old object deletes its folder, so a scanner or options remembered by one
        // function do not reach the next.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("Config")) && QDir(m_folder->path()).mkpath(QStringLiteral("Image")));
        m_window = std::make_unique<QWidget>();
        m_window->show();
        m_added.clear();
    }
    void cleanup()
    {
        // The controllers hold a plain pointer to this window. They are local to the test
        // functions and so are already gone when it is destroyed.
        m_window.reset();
    }

    // A feeder run from a fresh start: the scanner is chosen first (and remembered), the
    // options asked, the pages read with the window disabled and added in order.
    void feederRunFromTheButton()
    {
        ScriptedPrompter prompter;
        auto controller = makeController(prompter);
        int chooserCalls = 0;
        controller->setChooseDevice([&](const QString &current) {
            ++chooserCalls;
            // A failing QCOMPARE executes a bare `return`, which does not compile in a lambda that
            // returns a value. The inner lambda returns nothing, so the failure is recorded and
            // the chooser still answers.
            [&] { QCOMPARE(current, QString()); }();
            return std::optional<QString>(QStringLiteral("test:1"));
        });
        // Index 1 is the feeder in the device's own list.
        controller->setAskOptions([](const ScanOptionChoices &choices, const ScanOptions &initial) {
            return std::optional<ScanOptions>(colourFrom(choices.sources.value(1), initial));
        });
        bool disabledWhileScanning = false;
        // The window's state is sampled while the signal is being sent, so the window has to be
        // disabled before scanStarted goes out.
        connect(controller.get(), &ScanController::scanStarted, this, [&] { disabledWhileScanning = !m_window->isEnabled(); });
        QSignalSpy finished(controller.get(), &ScanController::scanFinished);
        controller->ScanerBntClick();
        // The click returns while the run is still going on; wait() below then runs the event loop
        // until the end is reported.
        QVERIFY(controller->isScanning());
        QVERIFY(finished.wait(20000));
        QCOMPARE(chooserCalls, 1);
        QVERIFY(disabledWhileScanning);
        QVERIFY(m_window->isEnabled());
        QCOMPARE(m_added.size(), 10);
        QCOMPARE(QFileInfo(m_added.last()).fileName(), QStringLiteral("NewImage9.jpg"));
        QCOMPARE(controller->naming().ScanCounter, 10);
        QVERIFY(prompter.problems().isEmpty());
        // The dialog object outlives the run and is only hidden.
        QVERIFY(!controller->progressDialog()->isVisible());

        // The next run of the program starts with that scanner and those options.
        auto again = makeController(prompter);
        // This controller has been given no chooser; the device comes from the Config folder that
        // both controllers share.
        QCOMPARE(again->device(), QStringLiteral("test:1"));
        std::optional<ScanOptions> offered;
        // Records what the dialog would start with, then returns an empty optional, which means
        // cancelled. The earlier choice shows in the offered options even though nothing is
        // accepted this time.
        again->setAskOptions([&](const ScanOptionChoices &, const ScanOptions &initial) {
            offered = initial;
            return std::optional<ScanOptions>();
        });
        again->ScanerBntClick(); // cancelled in the options dialog: nothing happens
        QVERIFY(offered);
        QCOMPARE(offered->source, Feeder);
        QCOMPARE(offered->mode, QStringLiteral("Color"));
        QVERIFY(!again->isScanning());
        QCOMPARE(m_added.size(), 10);
        QVERIFY(prompter.problems().isEmpty());
    }

    void cancelFromTheProgressDialog()
    {
        // Small, delayed reads keep a page going long enough for the click to land inside the run.
        // At 150 dpi the default 80 × 100 mm is about 472 × 590 pixels; at three bytes a pixel
        // that is some 835,000 bytes, or over 200 reads of 4096.
        QVERIFY(m_config.write({{"mode", "Color"}, {"read-limit", "true"}, {"read-limit-size", "4096"}, {"resolution", "150.0"},
                                {"read-delay", "true"}, {"read-delay-duration", "2000"}}));
        ScriptedPrompter prompter;
        // Expected dialogs are scripted before the action that raises them; problems() is checked
        // at the end.
        prompter.expectNotice(QStringLiteral("отменено"), QStringLiteral("Сканирование"));
        auto controller = makeController(prompter);
        controller->setChooseDevice([](const QString &) { return std::optional<QString>(QStringLiteral("test:0")); });
        controller->setAskOptions([](const ScanOptionChoices &choices, const ScanOptions &initial) {
            return std::optional<ScanOptions>(colourFrom(choices.sources.value(1), initial));
        });
        QSignalSpy finished(controller.get(), &ScanController::scanFinished);
        controller->ScanerBntClick();
        ScanProgressDialog *progress = controller->progressDialog();
        QVERIFY(progress && progress->isVisible());
        // The text holds " из " once it counts lines out of a total, so Cancel is pressed when
        // reading has visibly begun. The wait also lets the event loop deliver the progress.
        QTRY_VERIFY_WITH_TIMEOUT(progress->linesText().contains(QStringLiteral(" из ")), 10000);
        progress->findChild<QPushButton *>(QStringLiteral("ScanCancel"))->click();
        QVERIFY(finished.wait(20000));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        // How many pages get through depends on timing, so only the upper bound is fixed. The
        // files on disk must match the pages added, which shows that the interrupted page left
        // none.
        QVERIFY(m_added.size() < 10);
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("Image"))).entryList(QDir::Files).size(), m_added.size());
        QVERIFY(m_window->isEnabled());
    }

    void deviceGoneIsTold()
    {
        ScriptedPrompter prompter;
        // The `test` backend is set up with two devices, test:0 and test:1, so this name cannot be
        // opened.
        prompter.expectError(QStringLiteral("Не удалось открыть сканер «test:7»"));
        auto controller = makeController(prompter);
        controller->setChooseDevice([](const QString &) { return std::optional<QString>(QStringLiteral("test:7")); });
        controller->setAskOptions([](const ScanOptionChoices &, const ScanOptions &) {
            return std::optional<ScanOptions>(ScanOptions{});
        });
        controller->ScanerBntClick();
        // There is nothing to wait for: opening fails inside the click, before a run starts.
        QVERIFY(!controller->isScanning());
        QVERIFY(prompter.problems().isEmpty());
        QVERIFY(m_window->isEnabled());
    }

    void saveAsTakesTheChosenFilter()
    {
        ScriptedPrompter prompter;
        const QString probe = m_folder->filePath(QStringLiteral("probe.jpg"));
        prompter.expectSaveFileWithFilter(QString(), 1, ScanNaming::SaveDialogTitle()); // cancelled
        prompter.expectSaveFileWithFilter(probe, 1, ScanNaming::SaveDialogTitle());
        auto controller = makeController(prompter);
        // Off and on again, so numbering ends as it began; the 0 in probe0.bmp below depends on
        // that.
        controller->AutoNumClick();
        controller->AutoNumClick();
        controller->SaveScanAsClick();
        // The cancelled dialog leaves both the path and the format as they were.
        QCOMPARE(controller->naming().ScanImagePath, m_folder->filePath(QStringLiteral("Image/NewImage.jpg")));
        QCOMPARE(controller->naming().ScanFormat, 2);
        controller->SaveScanAsClick();
        QVERIFY(prompter.problems().isEmpty());
        // Filter numbers count from 1 in the order of this string: 1 is the bitmap, 2 the JPEG.
        // ScanFormat uses the same numbers, so the format in use, 2, is the filter first offered.
        QCOMPARE(prompter.calls().at(0).filter, QStringLiteral("Bitmaps (*.bmp);;JPEG Image (*.jpg)"));
        QCOMPARE(prompter.calls().at(0).filterIndex, 2);
        // A local copy, so asking it for a path leaves the controller's own naming alone. The
        // typed probe.jpg becomes probe0.bmp: the filter decides the extension and the number goes
        // before it.
        ScanNaming naming = controller->naming();
        QCOMPARE(naming.ScanFormat, 1);
        QCOMPARE(naming.NextPath(), m_folder->filePath(QStringLiteral("probe0.bmp")));
    }

    // "Сохранить как..." opens in the folder chosen in it last (kept between runs by the
    // window), and remembers the new one.
    void saveAsOpensInTheRememberedFolder()
    {
        const QString kept = m_folder->filePath(QStringLiteral("Сканы"));
        const QString other = m_folder->filePath(QStringLiteral("Другие"));
        QVERIFY(QDir().mkpath(kept) && QDir().mkpath(other));
        // Declared before the controller, which keeps a pointer to it, and so destroyed after it.
        DialogFolders folders;
        // A file path is handed in and its folder is what is kept; old.jpg itself does not exist.
        folders.Remember(FileDialogKind::ScanFile, kept + QStringLiteral("/old.jpg"));
        ScriptedPrompter prompter;
        prompter.expectSaveFileWithFilter(other + QStringLiteral("/page.jpg"), 2, ScanNaming::SaveDialogTitle());
        auto controller = makeController(prompter);
        controller->setDialogFolders(&folders);
        controller->SaveScanAsClick();
        QVERIFY(prompter.problems().isEmpty());
        // Cleaned before the comparison, so a redundant separator in the offered path makes no
        // difference.
        QCOMPARE(QDir::cleanPath(prompter.calls().at(0).path), kept);
        QCOMPARE(folders.Folder(FileDialogKind::ScanFile), other);
        QCOMPARE(controller->naming().ScanImagePath, other + QStringLiteral("/page.jpg"));
    }

    void choiceDialogListsOffTheUiThread()
    {
        auto backend = std::make_shared<SaneBackend>();
        ScannerChoiceDialog dialog(backend, QStringLiteral("test:1"));
        // Connecting after the dialog is built loses nothing, because the result is delivered
        // through the event loop, which first runs in wait().
        QSignalSpy listed(&dialog, &ScannerChoiceDialog::devicesListed);
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ScannerList"));
        // The dialog is up before the list: the devices arrive later, from the worker.
        QCOMPARE(list->count(), 0);
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("ScannerStatus"))->text().startsWith(QStringLiteral("Поиск")));
        QVERIFY(listed.wait(10000));
        QCOMPARE(list->count(), 2);
        // The device given to the constructor is selected once the list has arrived.
        QCOMPARE(dialog.chosenDevice(), QStringLiteral("test:1"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    }

    void choiceDialogWithNoScanner()
    {
        // Has to be written before the backend is made. init() restores the list for the next
        // function.
        QVERIFY(m_config.writeBackends(QByteArray()));
        auto backend = std::make_shared<SaneBackend>();
        ScannerChoiceDialog dialog(backend, QString());
        QSignalSpy listed(&dialog, &ScannerChoiceDialog::devicesListed);
        QVERIFY(listed.wait(10000));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("ScannerStatus"))->text(), ScannerChoiceDialog::NoScannerText());
        QCOMPARE(dialog.chosenDevice(), QString());
        // With OK disabled, the empty name cannot be accepted as a choice.
        QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    }

    void optionsDialogShowsTheDevicesOwnLists()
    {
        auto backend = std::make_shared<SaneBackend>();
        ScanStatus status = ScanStatus::Failed;
        auto session = backend->open(QStringLiteral("test:0"), &status);
        QVERIFY(session);
        const ScanOptionChoices choices = session->choices();
        ScanOptionsDialog dialog(choices, choices.current);
        auto *source = dialog.findChild<QComboBox *>(QStringLiteral("ScanSource"));
        auto *mode = dialog.findChild<QComboBox *>(QStringLiteral("ScanMode"));
        auto *resolution = dialog.findChild<QSpinBox *>(QStringLiteral("ScanResolution"));
        QVERIFY(source && mode && resolution);
        QCOMPARE(source->count(), 2);
        QCOMPARE(source->itemText(0), QStringLiteral("Планшет"));
        QCOMPARE(source->itemText(1), QStringLiteral("Устройство подачи"));
        // The item shows a translated text and carries the device's own word as its data. Looking
        // it up by data keeps the test independent of the order, and options() must return the
        // device's word.
        QCOMPARE(mode->itemText(mode->findData(QStringLiteral("Color"))), QStringLiteral("Цветной"));
        QCOMPARE(resolution->maximum(), 1200);
        source->setCurrentIndex(1);
        mode->setCurrentIndex(mode->findData(QStringLiteral("Color")));
        resolution->setValue(300);
        // The dialog is never shown; accept() is called directly and the options are read from it
        // afterwards.
        dialog.accept();
        const ScanOptions chosen = dialog.options();
        QCOMPARE(chosen.source, Feeder);
        QCOMPARE(chosen.mode, QStringLiteral("Color"));
        QCOMPARE(chosen.resolution, 300);
        // The area was not touched, so the one from the initial options must come back.
        QCOMPARE(chosen.areaMm, QRectF(0, 0, 80, 100));
    }

private:
    // A new backend for each controller, but the same Config folder and base path within one test
    // function, so a second controller finds what the first one stored. The prompter is passed by
    // reference and must outlive the controller; the tests declare it first.
    std::unique_ptr<ScanController> makeController(Prompter &prompter)
    {
        return std::make_unique<ScanController>(
            std::make_shared<SettledSaneBackend>(), prompter, m_folder->filePath(QStringLiteral("Config")),
            m_folder->filePath(QStringLiteral("Image/NewImage.jpg")),
            [this](const QString &path) {
                // Stands in for the project: it accepts every page and notes the order.
                m_added << path;
                return Outcome::success();
            },
            m_window.get());
    }

    SaneTestConfig m_config;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QWidget> m_window;
    QStringList m_added;
};

// Widgets need a full QApplication, unlike the tests of the bare session.
QTEST_MAIN(TestScanController)
#include "test_scan_controller.moc"
