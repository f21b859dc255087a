// Standards, grading scales, reference images and magnification scales changed through
// the buttons of the main window, on a real working folder; the dialogs are answered by
// scripts in place of their event loops.
#include "dialog_script.h"
#include "main_form_driver.h"
#include "scripted_prompter.h"

#include "dialogs/ad_image_form.h"
#include "dialogs/kalib_win.h"
#include "dialogs/kalk_mast_dialog.h"
#include "dialogs/mst_dialog.h"
#include "dialogs/scale_dialog.h"
#include "dialogs/standart_dialog.h"
#include "mainwindow/reference_strip.h"
#include "measure/magnification_scales.h"
#include "standards/standard_file.h"

#include "dialog_controls.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

using namespace gradix;

namespace {

// Each test writes a temporary working folder, starts the main window on it and clicks its
// buttons. Dialogs are answered by the scripts gathered in Scripts, which must be installed before
// the first click that opens one, while messages, questions and file choosers go through the
// ScriptedPrompter. Answers are queued ahead of the click that uses them, because the click runs
// the whole exchange before it returns. Results are then read from the grids, the workspace and
// the files on disk, and two tests open a second window on the same folder to see what was kept.
const QString StandardTaken = QStringLiteral("Стандарт с указанным именем существует. Измените его.");

// Scripts for every dialog the editing buttons show, installed on one window.
struct Scripts {
    DialogScript<TStandartDialog> standart;
    DialogScript<TScaleDialog> scale;
    DialogScript<TMstDialog> mst;
    DialogScript<TKalibWin> kalibWin;
    DialogScript<TKalkMastDialog> kalkMast;
    DialogScript<TAdImageForm> adImage;

    // All six handlers go over in a single SetDialogShows call. A new editing dialog needs a
    // member, a line here and a term in Done().
    void InstallOn(TMainForm &form)
    {
        TMainForm::DialogShows shows;
        shows.Standart = standart.show();
        shows.Scale = scale.show();
        shows.Mst = mst.show();
        shows.KalibWin = kalibWin.show();
        shows.KalkMast = kalkMast.show();
        shows.AdImage = adImage.show();
        form.SetDialogShows(shows);
    }
    // True only when all six scripts report done, so one unfinished script fails the test even if
    // every grid and file matches.
    bool Done() const
    {
        return standart.done() && scale.done() && mst.done() && kalibWin.done() && kalkMast.done()
            && adImage.done();
    }
};

// The returned function holds copies of the texts, so it can run long after this call. It only
// types: accepting or cancelling is left to the script that runs it, and a test's own lambda can
// call it as one of several steps.
auto FillStandard(const QString &name, const QString &title)
{
    return [=](TStandartDialog &d) {
        d.Standart()->setText(name);
        d.Name()->setText(title);
    };
}

// The magnification is passed as text, as an operator types it, so the test also covers its
// conversion to a number: "250" must come back from the file as 250.
auto FillScale(const QString &name, const QString &title, const QString &magnification)
{
    return [=](TScaleDialog &d) {
        d.Scal()->setText(name);
        d.Name()->setText(title);
        d.EditDiop()->setText(magnification);
    };
}

// The edit fields are looked up by object name. The unit is an index into ComboRaz: in these tests
// item 2 gives нм and item 3 gives мкм. The pixel size needs the decimal comma of the locale
// chosen in main().
auto FillMst(const QString &name, const QString &pixelSize, int unit)
{
    return [=](TMstDialog &d) {
        DialogControl<QLineEdit>(&d, "EditName")->setText(name);
        DialogControl<QLineEdit>(&d, "EditMst")->setText(pixelSize);
        DialogControl<QComboBox>(&d, "ComboRaz")->setCurrentIndex(unit);
    };
}

// A parse failure is only logged and the record is returned as the parser left it, so it is the
// caller's comparison that fails; the warning in the test output gives the cause.
StandardFileRecord ReadStandard(const QString &path)
{
    StandardFileRecord record;
    const Outcome parsed = ParseStandardFile(ReadWholeFile(path), path, record);
    if (!parsed)
        qWarning("%s", qPrintable(parsed.message()));
    return record;
}

// QWidget::isEnabled() is also false when a parent widget is disabled, so this tells whether the
// button can really be clicked.
bool IsEnabled(QObject *form, const char *name)
{
    return FindControl<QWidget>(form, name)->isEnabled();
}

// The texts come in display order, so one comparison checks both the content and the order of the
// box.
QStringList Items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// This has to be a macro: on failure QVERIFY returns from the function it stands in, and inside a
// helper that would leave the test running. The do-while makes it a single statement, so it also
// works under an if without braces.
#define VERIFY_NO_PROBLEMS(prompter, scripts)                                                                       \
    do {                                                                                                           \
        QVERIFY2((prompter).problems().isEmpty(), qPrintable((prompter).problems().join('\n')));                  \
        QVERIFY((scripts).Done());                                                                                 \
    } while (false)

} // namespace

class MainFormEditingTest : public QObject {
    Q_OBJECT
private slots:
    void firstStandardAndItsScaleSurviveARestart()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        // Declared before the window, the scripts are destroyed after it, so the handlers
        // installed on the form do not lose them while it lives.
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);
        QTableView *standards = FindControl<QTableView>(form.get(), "SatdList");
        QTableView *scales = FindControl<QTableView>(form.get(), "ScalList");

        QStringList offered;
        // The offered texts must be read before FillStandard overwrites them. Capturing locals by
        // reference is fine because the script runs inside the click below.
        scripts.standart.accept([&](TStandartDialog &d) {
            offered << d.Standart()->text() << d.Name()->text();
            FillStandard(QStringLiteral("Сталь"), QStringLiteral("Конструкционная сталь"))(d);
        });
        ClickControl(form.get(), "AddStdBut");
        QCOMPARE(offered, (QStringList{QStringLiteral("Стандарт"), QStringLiteral("Название")}));
        QVERIFY(!standards->isHidden());
        QCOMPARE(form->Space().StandardCount(), 1);
        // Column 0 is a row number counted from 1, column 1 the name that also names the file, and
        // column 2 the title.
        QCOMPARE(GridColumn(standards, 0), QStringList{"1"});
        QCOMPARE(GridColumn(standards, 1), QStringList{"Сталь"});
        QCOMPARE(GridColumn(standards, 2), QStringList{"Конструкционная сталь"});
        QCOMPARE(standards->currentIndex().row(), 0);
        QVERIFY(form->Space().StandardLoaded());
        QCOMPARE(form->Space().Standard().GetStandardName(), QStringLiteral("Сталь"));
        const QString file = dir.path() + "/Stencil/Сталь.stn";
        // The size is checked to the byte while the standard has no scale yet, so a change in the
        // written layout shows up here even if the reader still accepts it.
        QCOMPARE(QFileInfo(file).size(), qint64(514276));
        QVERIFY(IsCurrentStandardFormat(ReadWholeFile(file)));
        QCOMPARE(int(ReadStandard(file).Writable), 1);
        // The picture folder is made together with the file, before there is any scale to put into
        // it.
        QVERIFY(QFileInfo(dir.path() + "/Stencil/Сталь").isDir());
        QVERIFY(scales->isHidden());
        for (const char *name : {"AddStdBut", "EditStdBut", "DelStdBut", "AddScalBut", "EditScalBut"})
            QVERIFY2(IsEnabled(form.get(), name), name);
        // Removing a scale and adding reference images both need a scale, so these two buttons
        // stay disabled until one is added below.
        QVERIFY(!IsEnabled(form.get(), "RemScalBut"));
        QVERIFY(!IsEnabled(form.get(), "SetImageButton"));

        // The magnification typed in "Увеличение" reaches the grid and the file.
        scripts.scale.accept([](TScaleDialog &d) {
            // A QVERIFY that fails here leaves only the lambda: the failure is recorded, the
            // fields stay unfilled, and the test goes on after the click.
            QVERIFY(d.Scal()->isEnabled());
            FillScale(QStringLiteral("Зерно"), QStringLiteral("Величина зерна"), QStringLiteral("250"))(d);
        });
        ClickControl(form.get(), "AddScalBut");
        QVERIFY(!scales->isHidden());
        QCOMPARE(GridColumn(scales, 1), QStringList{"Зерно"});
        QCOMPARE(GridColumn(scales, 2), QStringList{"250"});
        QCOMPARE(GridColumn(scales, 3), QStringList{"Величина зерна"});
        // The file is read while the window is still open, so the scale must be written when the
        // dialog is accepted and not just on closing.
        QCOMPARE(ReadStandard(file).Scales[0].Magnification, 250);
        QVERIFY(QFileInfo(dir.path() + "/Stencil/Сталь/Зерно").isDir());
        QVERIFY(IsEnabled(form.get(), "RemScalBut"));
        QVERIFY(IsEnabled(form.get(), "SetImageButton"));
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
        // The first window is destroyed before the second starts, so what the second one shows can
        // only come from the folder.
        form.reset();

        // A prompter of its own keeps any message raised during the restart apart from those of
        // the first run.
        ScriptedPrompter again;
        auto second = StartMainForm(dir.path(), again);
        QCOMPARE(GridColumn(FindControl<QTableView>(second.get(), "SatdList"), 1), QStringList{"Сталь"});
        QTableView *scalesAgain = FindControl<QTableView>(second.get(), "ScalList");
        QVERIFY(!scalesAgain->isHidden());
        QCOMPARE(GridColumn(scalesAgain, 1), QStringList{"Зерно"});
        QCOMPARE(GridColumn(scalesAgain, 2), QStringList{"250"});
        second->close();
        // The flag must still be 1 after a second window has opened and closed the same standard.
        QCOMPARE(int(ReadStandard(file).Writable), 1);
        QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    }

    void renamingAStandardMovesItsPictures()
    {
        QTemporaryDir dir;
        // Two scales with three pictures between them make the rename carry more than one
        // subfolder.
        const FixtureScale k1{"k1", "Первая", 1.0f, LengthUnit::Micrometre, 100, {"a1", "a2"}, QSize(40, 30), {}};
        const FixtureScale k2{"k2", "Вторая", 1.0f, LengthUnit::Micrometre, 200, {"b1"}, QSize(40, 30), {}};
        QCOMPARE(WriteFixtureStandard(dir.path(), "A", "Старое название", {k1, k2}), QString());
        ScriptedPrompter prompter;
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);

        QStringList offered;
        scripts.standart.accept([&](TStandartDialog &d) {
            offered << d.Standart()->text() << d.Name()->text();
            FillStandard(QStringLiteral("B"), QStringLiteral("Новое название"))(d);
        });
        ClickControl(form.get(), "EditStdBut");
        QCOMPARE(offered, (QStringList{QStringLiteral("A"), QStringLiteral("Старое название")}));
        const QString stencil = dir.path() + "/Stencil/";
        for (const char *picture : {"B/k1/a1.bmp", "B/k1/a2.bmp", "B/k2/b1.bmp"})
            QVERIFY2(QFileInfo::exists(stencil + picture), picture);
        // The old folder and the old file must both be gone, so a rename that merely copied would
        // fail here.
        QVERIFY(!QFileInfo::exists(stencil + "A"));
        QVERIFY(!QFileInfo::exists(stencil + "A.stn"));
        QCOMPARE(ReadStandard(stencil + "B.stn").Title, QStringLiteral("Новое название"));
        QTableView *standards = FindControl<QTableView>(form.get(), "SatdList");
        QCOMPARE(GridColumn(standards, 1), QStringList{"B"});
        QCOMPARE(GridColumn(standards, 2), QStringList{"Новое название"});

        // The strip takes its pictures from the new folders.
        ChooseGridRow(form.get(), "ScalList", 1);
        QCOMPARE(form->ImageButtonCount(), 1);
        // Row 0 is chosen second so that the selection really changes: the strip goes from the
        // single picture of k2 to the two of k1.
        ChooseGridRow(form.get(), "ScalList", 0);
        QCOMPARE(form->ImageButtonCount(), 2);
        QCOMPARE(Items(FindControl<QComboBox>(form.get(), "ImageList")), (QStringList{"a1", "a2"}));
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
    }

    void takenStandardNameAsksAgain()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "A", "Первый", {}), QString());
        QCOMPARE(WriteFixtureStandard(dir.path(), "B", "Второй", {}), QString());
        ScriptedPrompter prompter;
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);
        // This snapshot later shows that neither the refused name nor the new standard "a" touched
        // the file of A.
        const auto before = ReadWholeFile(dir.path() + "/Stencil/A.stn");

        QString typedAgain;
        prompter.expectError(StandardTaken, QStringLiteral("Ошибка"));
        // Two names that differ only in case: told once, when the new standard is loaded.
        prompter.expectNotice(QStringLiteral("различаются только регистром букв: «A.stn», «a.stn»"),
                              QStringLiteral("Имена файлов"));
        // One click uses both scripts: the first answer is refused with the error, and the same
        // dialog is then shown again for the second.
        scripts.standart.accept(FillStandard(QStringLiteral("A"), QStringLiteral("Копия")))
            .accept([&](TStandartDialog &d) {
                // The dialog must come back with the refused texts still in it. Only the name is
                // then changed, so the title Копия is kept without retyping.
                typedAgain = d.Standart()->text() + "|" + d.Name()->text();
                d.Standart()->setText(QStringLiteral("a")); // another letter case is another name
            });
        ClickControl(form.get(), "AddStdBut");
        QCOMPARE(typedAgain, QStringLiteral("A|Копия"));
        // The new standard goes to the end of the list instead of being sorted next to A, and its
        // row becomes the current one.
        QCOMPARE(GridColumn(FindControl<QTableView>(form.get(), "SatdList"), 1), (QStringList{"A", "B", "a"}));
        QCOMPARE(form->Space().StandardCount(), 3);
        QCOMPARE(FindControl<QTableView>(form.get(), "SatdList")->currentIndex().row(), 2);
        QCOMPARE(form->Space().Standard().GetStandardName(), QStringLiteral("a"));
        // A.stn and a.stn are two files only where file names are case-sensitive; elsewhere
        // writing the second would overwrite the first and this comparison would fail.
        QCOMPARE(ReadWholeFile(dir.path() + "/Stencil/A.stn"), before);

        // Renaming B to A is refused too; cancelling the dialog then changes nothing.
        ChooseGridRow(form.get(), "SatdList", 1);
        prompter.expectError(StandardTaken);
        // The button edits the current standard, hence the choice of row 1 above. The first answer
        // is refused and the repeated dialog is cancelled, so B keeps its name in the grid and its
        // file on disk.
        scripts.standart.accept(FillStandard(QStringLiteral("A"), QStringLiteral("Второй"))).cancel();
        ClickControl(form.get(), "EditStdBut");
        QCOMPARE(GridColumn(FindControl<QTableView>(form.get(), "SatdList"), 1), (QStringList{"A", "B", "a"}));
        QVERIFY(QFileInfo::exists(dir.path() + "/Stencil/B.stn"));
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
    }

    void scalePixelSizeFromTheScaleDialogAndDeletingScales()
    {
        QTemporaryDir dir;
        const FixtureScale k1{"k1", "Первая", 1.0f, LengthUnit::Micrometre, 100, {"a1"}, QSize(40, 30), {}};
        const FixtureScale k2{"k2", "Вторая", 1.0f, LengthUnit::Micrometre, 200, {"b1", "b2"}, QSize(40, 30), {}};
        QCOMPARE(WriteFixtureStandard(dir.path(), "A", "Первый", {k1, k2}), QString());
        ScriptedPrompter prompter;
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);
        QTableView *scales = FindControl<QTableView>(form.get(), "ScalList");

        // "Определить" takes the pixel size of the references from the "Масштаб" dialog.
        QString label;
        // The click on SetMButton opens the second dialog from inside this script. Both scripts
        // must therefore be queued before AddScalBut is clicked, and the label is read only after
        // the inner dialog has finished.
        scripts.scale.accept([&](TScaleDialog &d) {
            FillScale(QStringLiteral("k3"), QStringLiteral("Третья"), QStringLiteral("500"))(d);
            d.SetMButton()->click();
            label = d.MastLabel()->text();
        });
        // The inner dialog serves the references here, so its name is preset and locked; only the
        // pixel size and the unit can be entered.
        scripts.mst.accept([](TMstDialog &d) {
            QCOMPARE(DialogControl<QLineEdit>(&d, "EditName")->text(), QStringLiteral("Масштаб эталона"));
            QVERIFY(!DialogControl<QLineEdit>(&d, "EditName")->isEnabled());
            DialogControl<QLineEdit>(&d, "EditMst")->setText(QStringLiteral("0,25"));
            DialogControl<QComboBox>(&d, "ComboRaz")->setCurrentIndex(2);
        });
        ClickControl(form.get(), "AddScalBut");
        // The label shows four decimals whatever was typed, so 0,25 becomes 0,2500, and unit item
        // 2 appears as нм.
        QCOMPARE(label, QStringLiteral("1:0,2500 нм"));
        QCOMPARE(GridColumn(scales, 1), (QStringList{"k1", "k2", "k3"}));
        QCOMPARE(scales->currentIndex().row(), 2);
        // The workspace follows the grid: the scale appended as row 2 is also the current one of
        // the standard, so later actions apply to it.
        QCOMPARE(form->Space().Standard().GetCurrentScaleIndex(), 2);
        const StandardFileRecord added = ReadStandard(dir.path() + "/Stencil/A.stn");
        QCOMPARE(added.Scales[2].PixelSize, double(0.25f));
        QCOMPARE(added.Scales[2].Unit, LengthUnit::Nanometre);
        QCOMPARE(added.Scales[2].Magnification, 500);
        // The new scale has no pictures, so the strip must be empty instead of keeping those of
        // the scale shown before.
        QCOMPARE(form->ImageButtonCount(), 0);

        // Only "Увеличение" changed: the file is rewritten, no picture moves.
        ChooseGridRow(form.get(), "ScalList", 1);
        QCOMPARE(form->ImageButtonCount(), 2);
        // Name and title are left as the dialog offers them, which makes this an edit without a
        // rename. In the grid only the middle value changes, from 200 to 300.
        scripts.scale.accept([](TScaleDialog &d) { d.EditDiop()->setText(QStringLiteral("300")); });
        ClickControl(form.get(), "EditScalBut");
        QCOMPARE(GridColumn(scales, 2), (QStringList{"100", "300", "500"}));
        QVERIFY(QFileInfo::exists(dir.path() + "/Stencil/A/k2/b2.bmp"));

        // The final true is the scripted answer that lets the deletion go ahead. The text must
        // name k2, the scale in the current row.
        prompter.expectQuestion(QStringLiteral("ВНИМАНИЕ! Шкала k2 и все входящие в неё изображения будут удалены! "
                                               "Продолжить?"),
                                QStringLiteral("Удаление шкалы"), true);
        ClickControl(form.get(), "RemScalBut");
        QCOMPARE(GridColumn(scales, 1), (QStringList{"k1", "k3"}));
        QVERIFY(!QFileInfo::exists(dir.path() + "/Stencil/A/k2"));
        // The test does not fix which scale becomes current after the deletion. It only requires
        // the strip to match that scale: one button for k1, none for k3.
        QCOMPARE(form->ImageButtonCount(), form->Space().Standard().GetImageCount(form->Space().Standard().GetCurrentScaleIndex()));

        // Deleting the last standard leaves only "Добавить" and the scale's "Редактировать".
        prompter.expectQuestion(QStringLiteral("ВНИМАНИЕ! Стандарт «A» и все входящие в него шкалы будут удалены "
                                               "вместе с изображениями эталонов! Продолжить?"),
                                QStringLiteral("Удаление стандарта"), true);
        // The standard still holds k1 and k3 at this point, so deleting it has to remove a folder
        // that is not empty.
        ClickControl(form.get(), "DelStdBut");
        QCOMPARE(form->Space().StandardCount(), 0);
        QVERIFY(FindControl<QTableView>(form.get(), "SatdList")->isHidden());
        QVERIFY(scales->isHidden());
        QVERIFY(!QFileInfo::exists(dir.path() + "/Stencil/A.stn"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/Stencil/A"));
        QVERIFY(IsEnabled(form.get(), "AddStdBut"));
        QVERIFY(IsEnabled(form.get(), "EditScalBut"));
        for (const char *name : {"EditStdBut", "DelStdBut", "AddScalBut", "RemScalBut", "SetImageButton"})
            QVERIFY2(!IsEnabled(form.get(), name), name);
        // The deleted standard's references are no longer offered for grading.
        QCOMPARE(form->ImageButtonCount(), 0);
        QCOMPARE(FindControl<QComboBox>(form.get(), "ImageList")->count(), 0);
        // With no standard the scale's "Редактировать" opens nothing (it once showed a
        // deleted scale).
        ClickControl(form.get(), "EditScalBut");
        // No script is queued for this click, so a scale dialog that opened anyway would be
        // counted here.
        QCOMPARE(scripts.scale.unexpected(), 0);
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
        // Checked again after closing, because saving on exit could otherwise write the deleted
        // standard back.
        QVERIFY(QDir(dir.path() + "/Stencil").entryList(QDir::Files).isEmpty());
    }

    void referenceImagesAddedThroughTheWindow()
    {
        QTemporaryDir dir;
        const FixtureScale empty{"Зерно", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {}, QSize(40, 30), {}};
        QCOMPARE(WriteFixtureStandard(dir.path(), "Сталь", "Конструкционная", {empty}), QString());
        const QStringList fields = WriteFieldPictures(dir.path(), 1);
        // The sources lie outside the standard's folder and differ in format and size, so the test
        // can tell copying, conversion and the chosen picture apart.
        const QString one = dir.path() + "/pictures/1.jpg";
        const QString two = dir.path() + "/pictures/2.bmp";
        QCOMPARE(WriteFixturePicture(one, QSize(60, 40), Qt::darkCyan), QString());
        QCOMPARE(WriteFixturePicture(two, QSize(50, 50), Qt::darkYellow), QString());
        ScriptedPrompter prompter;
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        QCOMPARE(form->ImageButtonCount(), 0);
        // A field is already open here, so it is the lack of reference images that keeps grading
        // disabled.
        QVERIFY(!FindControl<QPushButton>(form.get(), "SetBall")->isEnabled());

        QStringList titles;
        prompter.expectOpenFiles({one, two}, QStringLiteral("Открыть изображение"));
        // With then() the script ends the dialog itself and returns the result. The pictures are
        // added before reject(), and they must stay although the dialog reports false.
        scripts.adImage.then([&](TAdImageForm &d) {
            titles << d.Stand()->text() << d.Scale()->text();
            d.AddButtonClick();
            d.reject(); // "Закрыть"
            return false;
        });
        ClickControl(form.get(), "SetImageButton");
        QCOMPARE(titles, (QStringList{"Конструкционная", "Величина зерна"}));
        const QString folder = dir.path() + "/Stencil/Сталь/Зерно/";
        // Both pictures are stored as .bmp under their base names, so 1.jpg becomes 1.bmp.
        QVERIFY(QFileInfo::exists(folder + "1.bmp"));
        QVERIFY(QFileInfo::exists(folder + "2.bmp"));
        // The strip is rebuilt with them, the last added pressed, and grading can start.
        QCOMPARE(form->ImageButtonCount(), 2);
        QCOMPARE(Items(FindControl<QComboBox>(form.get(), "ImageList")), (QStringList{"1", "2"}));
        // Buttons count from 0, so button 1 is the picture named "2". Its size of 50 by 50, unlike
        // the 60 by 40 of the first, proves that the large view shows it too.
        QVERIFY(FindControl<ReferenceStrip>(form.get(), "ScrollBut")->Button(1)->isChecked());
        QCOMPARE(form->ReferenceBitmap().size(), QSize(50, 50));
        QVERIFY(FindControl<QPushButton>(form.get(), "SetBall")->isEnabled());
        // Closing the dialog wrote the names into the standard file.
        const StandardFileRecord record = ReadStandard(dir.path() + "/Stencil/Сталь.stn");
        // The names are kept without their extension, so the file holds "2" for 2.bmp.
        QCOMPARE(record.Scales[0].ImageCount, 2);
        QCOMPARE(record.Scales[0].ImageNames[1], QStringLiteral("2"));
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
    }

    void magnificationScalesThroughTheToolBar()
    {
        QTemporaryDir dir;
        // The references have 1 мкм per pixel, so a field's pixel size in мкм is directly the
        // factor by which it is redrawn below.
        const FixtureScale grain{"Зерно", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1"}, QSize(64, 48), {}};
        QCOMPARE(WriteFixtureStandard(dir.path(), "Сталь", "Сталь", {grain}), QString());
        const QStringList fields = WriteFieldPictures(dir.path(), 1, QSize(400, 300));
        ScriptedPrompter prompter;
        Scripts scripts;
        auto form = StartMainForm(dir.path(), prompter);
        scripts.InstallOn(*form);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        QComboBox *mastList = FindControl<QComboBox>(form.get(), "MastList");
        QWidget *image = FindControl<QWidget>(form.get(), "Image");
        QCOMPARE(image->size(), QSize(400, 300)); // no magnification scale: the zoom alone
        // Editing or removing "Масштаб не задан" does nothing.
        ClickControl(form.get(), "EditScale");
        // No script and no question is queued for these two clicks, so neither button may ask for
        // anything.
        ClickControl(form.get(), "RemScale");

        scripts.mst.accept([](TMstDialog &d) {
            QVERIFY(DialogControl<QLineEdit>(&d, "EditName")->isEnabled());
            FillMst(QStringLiteral("x100"), QStringLiteral("0,5"), 3)(d);
        });
        ClickControl(form.get(), "AddScale");
        QCOMPARE(Items(mastList), (QStringList{"Масштаб не задан", "x100"}));
        QCOMPARE(mastList->currentIndex(), 1);
        // The field is redrawn at the references' length per pixel: half its size, fitted.
        const float fit = form->ReferenceFit();
        // With a fit of 1 this would be 200 by 150. The int conversion cuts the fraction off, and
        // the L suffix keeps the product in long double until then; another type could shift a
        // borderline size by one pixel.
        QCOMPARE(image->size(), QSize(int(400 * 0.5L * fit), int(300 * 0.5L * fit)));

        // "Калибр" of the scale dialog: a 500-pixel segment over 100 мкм gives 0,2000 мкм.
        const QString object = dir.path() + "/object.bmp";
        // The picture is large enough to contain both ends of the segment drawn below, the farther
        // being (400, 600).
        QCOMPARE(WriteFixturePicture(object, QSize(800, 700), Qt::gray), QString());
        prompter.expectOpenFile(object, QStringLiteral("Открыть изображение"));
        QString calibrated;
        // The calls nest: Button3 asks for the picture, the calibration window measures it, and
        // the next dialog turns the length into a pixel size. All answers are queued before
        // AddScale is clicked, and the result is read once Button3 returns.
        scripts.mst.accept([&](TMstDialog &d) {
            DialogControl<QLineEdit>(&d, "EditName")->setText(QStringLiteral("x250"));
            DialogControl<QPushButton>(&d, "Button3")->click();
            calibrated = DialogControl<QLineEdit>(&d, "EditMst")->text() + " " + DialogControl<QComboBox>(&d, "ComboRaz")->currentText();
        });
        // From (100, 200) to (400, 600) the segment spans 300 by 400 pixels, so its length is 500.
        // The handlers are called directly with picture points, and the script passes on the
        // result the window has after the button is released.
        scripts.kalibWin.then([](TKalibWin &w) {
            w.ImageMouseDown(Qt::LeftButton, {100, 200});
            w.ImageMouseMove({400, 600});
            w.ImageMouseUp({400, 600});
            return w.result() == QDialog::Accepted;
        });
        scripts.kalkMast.accept([](TKalkMastDialog &k) {
            QCOMPARE(DialogControl<QLabel>(&k, "ScrSz")->text(), QStringLiteral("500,0"));
            // 100 мкм over 500 pixels gives 0,2 мкм per pixel, the value expected in the calling
            // dialog.
            DialogControl<QLineEdit>(&k, "FSz")->setText(QStringLiteral("100"));
            DialogControl<QComboBox>(&k, "ComboRaz")->setCurrentIndex(3);
        });
        ClickControl(form.get(), "AddScale");
        QCOMPARE(calibrated, QStringLiteral("0,2000 мкм"));
        QCOMPARE(Items(mastList), (QStringList{"Масштаб не задан", "x100", "x250"}));
        QCOMPARE(mastList->currentIndex(), 2);
        // The list starts with the entry for no scale, so list item 2 is table entry 1. The
        // expected value goes through float because 0.2 has no exact binary form: double(0.2f)
        // differs from 0.2.
        QCOMPARE(form->Space().MagnificationScales().Scales[1].PixelSize, double(0.2f));

        // Editing shows the pixel size as "0.0000" and keeps the item selected.
        QString shown;
        // The shown text is taken before FillMst replaces it.
        scripts.mst.accept([&](TMstDialog &d) {
            shown = DialogControl<QLineEdit>(&d, "EditMst")->text();
            FillMst(QStringLiteral("x250 (проверен)"), QStringLiteral("0,25"), 3)(d);
        });
        ClickControl(form.get(), "EditScale");
        QCOMPARE(shown, QStringLiteral("0,2000"));
        QCOMPARE(Items(mastList), (QStringList{"Масштаб не задан", "x100", "x250 (проверен)"}));
        QCOMPARE(mastList->currentIndex(), 2);
        // The edited scale is the selected one, so the field must be redrawn at once: a quarter of
        // its size times the same fit, as the references have not changed.
        QCOMPARE(image->size(), QSize(int(400 * 0.25L * fit), int(300 * 0.25L * fit)));

        // Removing the first scale selects "Масштаб не задан"; the other moves up.
        ChooseListItem(form.get(), "MastList", 1);
        // The question is expected after the choice of item 1, because the button removes whatever
        // scale is selected.
        prompter.expectQuestion(QStringLiteral("Удалить выбранный масштаб?"), QStringLiteral("Удаление масштаба"),
                                true);
        ClickControl(form.get(), "RemScale");
        QCOMPARE(Items(mastList), (QStringList{"Масштаб не задан", "x250 (проверен)"}));
        QCOMPARE(mastList->currentIndex(), 0);
        // With no scale selected the field returns to its own 400 by 300, and neither the pixel
        // size nor the fit of the references applies.
        QCOMPARE(image->size(), QSize(400, 300));
        // The remaining scale is selected again so that the stored selection is not the default 0,
        // which would prove nothing after the restart.
        ChooseListItem(form.get(), "MastList", 1);
        VERIFY_NO_PROBLEMS(prompter, scripts);
        form->close();
        form.reset();

        MagnificationScaleTable stored;
        QVERIFY(stored.Load(dir.path() + "/Data/data.mst").ok());
        QCOMPARE(stored.Count, 1);
        // The stored index counts as the list does, with 0 for no scale, so 1 stands for the first
        // and only entry of the table.
        QCOMPARE(stored.SelectedIndex, 1);
        ScriptedPrompter again;
        auto second = StartMainForm(dir.path(), again);
        QComboBox *mastAgain = FindControl<QComboBox>(second.get(), "MastList");
        QCOMPARE(Items(mastAgain), (QStringList{"Масштаб не задан", "x250 (проверен)"}));
        QCOMPARE(mastAgain->currentIndex(), 1);
        // The second window must read back the edited 0,25 and not the calibrated 0,2, in the
        // entry that moved up to index 0.
        QCOMPARE(second->Space().MagnificationScales().Scales[0].PixelSize, double(0.25f));
        second->close();
        QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    }
};

// A hand-written main() is used in place of QTEST_MAIN because the environment has to be set
// before the application object exists.
int main(int argc, char **argv)
{
    // Numbers in edit fields follow the system locale: a comma here.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    // LC_ALL takes precedence over LANG; setting both leaves no other language in either. Without
    // a comma locale, inputs such as "0,25" and expected texts such as "500,0" would not match.
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    MainFormEditingTest test;
    // qExec returns the number of failed tests, so the process exits with 0 only when every test
    // has passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form_editing.moc"
