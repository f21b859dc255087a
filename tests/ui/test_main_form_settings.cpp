// What the window remembers between runs (Config/Gradix.ini): its place on the screen,
// the page, the standards page's splitter, the measuring tool and the last folder of
// each file dialog come back in a new window over the same working folder; a damaged or
// missing file starts with the defaults.
#include "dialogs/dialog_set.h"
#include "dialogs/mst_dialog.h"
#include "main_form_driver.h"
#include "mainwindow/main_form.h"
#include "scripted_prompter.h"
#include "workspace/recent_projects.h"
#include "workspace_fixture.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace gradix;

namespace {

const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2"}, QSize(32, 24), {}};

// A window as the program starts it: where it was left, or maximised.
std::unique_ptr<TMainForm> StartAsProgram(const QString &folder, Prompter &prompter)
{
    SeparatePresses();
    auto form = std::make_unique<TMainForm>(folder, QStringList(), prompter);
    form->ShowAtStart();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return form;
}

QString MakeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        qFatal("cannot make %s", qPrintable(path));
    return QDir(path).absolutePath();
}

// The start folder (or suggested path) of the last file dialog shown, without a trailing '/'.
QString LastDialogPlace(const ScriptedPrompter &prompter)
{
    return prompter.calls().empty() ? QString() : QDir::cleanPath(prompter.calls().back().path);
}

} // namespace

class MainFormSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void windowStateSurvivesARestart()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QString pictures = MakeFolder(dir.path() + "/Снимки");
        const QString projects = MakeFolder(dir.path() + "/Проекты");
        const QString gone = MakeFolder(dir.path() + "/Временная");
        QStringList fields;
        for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
            fields << pictures + "/" + name;
            QCOMPARE(WriteFixturePicture(fields.last(), QSize(64, 48), Qt::gray), QString());
        }

        QRect geometry;
        QList<int> splitterSizes;
        {
            ScriptedPrompter prompter;
            auto form = StartAsProgram(dir.path(), prompter);
            QVERIFY(form->isMaximized()); // nothing kept yet
            form->setWindowState(Qt::WindowNoState);
            form->setGeometry(QRect(30, 40, 930, 580));
            QCoreApplication::processEvents();
            geometry = form->geometry();

            // The lower panel as small as it may be, unlike the start's proportions.
            QSplitter *splitter = FindControl<QSplitter>(form.get(), "Splitter1");
            const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
            splitter->setSizes({total - 200, 200});
            QCoreApplication::processEvents();
            splitterSizes = splitter->sizes();
            FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(2);
            ClickControl(form.get(), "ToolButtonLine");

            prompter.expectOpenFiles(fields, QStringLiteral("Открыть изображение"));
            ClickControl(form.get(), "AddButton");
            QCOMPARE(LastDialogPlace(prompter), dir.path() + "/Image");
            prompter.expectSaveFile(projects + "/мой.gwb", QStringLiteral("Сохранение проекта"));
            FindControl<QAction>(form.get(), "SaveProjectAction")->trigger();
            prompter.expectOpenFile(QString(), QStringLiteral("Открытие проекта")); // cancelled: not remembered
            FindControl<QAction>(form.get(), "LoadProjectAction")->trigger();
            QCOMPARE(LastDialogPlace(prompter), dir.path() + "/GWBase");
            // A folder chosen in a dialog is written at once, not only at exit.
            form->Folders().Remember(FileDialogKind::CalibrationPicture, fields.first());
            QCOMPARE(QSettings(WindowSettingsPath(dir.path() + "/Config"), QSettings::IniFormat)
                         .value("DialogFolders/CalibrationPicture")
                         .toString(),
                     pictures);
            prompter.expectOpenFile(gone + "/нет.gwb", QStringLiteral("Открытие проекта"));
            prompter.expectError(); // no such project
            FindControl<QAction>(form.get(), "LoadProjectAction")->trigger();
            QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
            QCoreApplication::processEvents();
            QCOMPARE(splitter->sizes(), splitterSizes);
            form->close();
        }
        // The folder chosen last for loading projects is gone before the next start.
        QVERIFY(QDir(gone).removeRecursively());

        ScriptedPrompter prompter;
        auto form = StartAsProgram(dir.path(), prompter);
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->geometry(), geometry);
        QCOMPARE(FindControl<QTabWidget>(form.get(), "AnalizMode")->currentIndex(), 2);
        // The standards panel's height; the scales panel takes what the page has.
        QCOMPARE(FindControl<QSplitter>(form.get(), "Splitter1")->sizes().value(0), splitterSizes.value(0));
        QCOMPARE(form->Tool(), ToolMode::Line);
        QVERIFY(FindControl<QAbstractButton>(form.get(), "ToolButtonLine")->isChecked());

        // Each dialog opens where it was left; one whose folder is gone where it would
        // without one.
        prompter.expectOpenFiles({}, QStringLiteral("Открыть изображение"));
        ClickControl(form.get(), "AddButton");
        QCOMPARE(LastDialogPlace(prompter), pictures);
        prompter.expectSaveFile(QString(), QStringLiteral("Сохранение проекта"));
        FindControl<QAction>(form.get(), "SaveProjectAction")->trigger();
        QCOMPARE(QFileInfo(LastDialogPlace(prompter)).absolutePath(), projects);
        QCOMPARE(QFileInfo(LastDialogPlace(prompter)).fileName(),
                 QFileInfo(form->Space().SuggestedProjectPath(QDate::currentDate())).fileName());
        prompter.expectOpenFile(QString(), QStringLiteral("Открытие проекта"));
        FindControl<QAction>(form.get(), "LoadProjectAction")->trigger();
        QCOMPARE(LastDialogPlace(prompter), dir.path() + "/GWBase");
        // The dialogs built on first use are given the folders too.
        prompter.expectOpenFile(QString(), QStringLiteral("Открыть изображение"));
        QVERIFY(!form->Dialogs().Mst->RunCalibration());
        QCOMPARE(LastDialogPlace(prompter), pictures);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));

        // Back to the pointer and the first page: kept so at the next start.
        ClickControl(form.get(), "ToolButtonPointer");
        FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(0);
        form->close();
        auto third = StartAsProgram(dir.path(), prompter);
        QCOMPARE(third->Tool(), ToolMode::Pointer);
        QCOMPARE(FindControl<QTabWidget>(third.get(), "AnalizMode")->currentIndex(), 0);
        // Left maximised, it comes back maximised.
        third->showMaximized();
        QCoreApplication::processEvents();
        third->close();
        auto fourth = StartAsProgram(dir.path(), prompter);
        QVERIFY(fourth->isMaximized());
        fourth->close();
    }

    // A settings file that is damaged, names what cannot be, or cannot be read starts the
    // window with the defaults; what the run remembers is kept for the next one.
    void damagedSettingsStartWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary garbage") << QByteArray("\x01\x02[\x01\x02\n=\x7f\x80\x81[[[");
        QTest::newRow("zero bytes") << QByteArray("\x00\xff[\x01\x02\n=\x7f", 8);
        QTest::newRow("unclosed section") << QByteArray("[MainWindow\nPage=9\n=\n[");
        QTest::newRow("values beyond reason")
            << QByteArray("[MainWindow]\nGeometry=@ByteArray(\\x1\\x2\\x3)\nStandardsSplitter=@ByteArray(xyz)\n"
                          "Page=99\nTool=7\n[DialogFolders]\nAddFields=/no/such/folder\n"
                          "[RecentProjects]\nFiles=\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedSettingsStartWithDefaults()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/Config"));
        const QString ini = WindowSettingsPath(dir.path() + "/Config");
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ScriptedPrompter prompter;
        {
            auto form = StartAsProgram(dir.path(), prompter);
            QVERIFY(form->isMaximized());
            QCOMPARE(FindControl<QTabWidget>(form.get(), "AnalizMode")->currentIndex(), 0);
            QCOMPARE(form->Tool(), ToolMode::Pointer);
            prompter.expectOpenFiles({}, QStringLiteral("Открыть изображение"));
            ClickControl(form.get(), "AddButton");
            QCOMPARE(LastDialogPlace(prompter), dir.path() + "/Image");
            FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(1);
            form->close();
        }
        auto again = StartAsProgram(dir.path(), prompter);
        QCOMPARE(FindControl<QTabWidget>(again.get(), "AnalizMode")->currentIndex(), 1);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        again->close();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainFormSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form_settings.moc"
