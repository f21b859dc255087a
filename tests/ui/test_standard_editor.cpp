// The six buttons under the standards and scales grids, on a real standards folder.
#include "dialog_script.h"
#include "folder_snapshot.h"
#include "scripted_prompter.h"

#include "dialogs/mst_dialog.h"
#include "dialogs/scale_dialog.h"
#include "dialogs/standart_dialog.h"
#include "editing/standard_editor.h"
#include "formats/image_io.h"
#include "standards/standard_container.h"

#include "dialog_controls.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

// Numbers in edit fields follow the system locale; these tests expect the Russian one
// (comma as decimal separator), set before the application reads it.
static const bool russianLocale = [] {
    // Runs during static initialisation, before main() builds the application object. LC_ALL is
    // used because it takes precedence over LANG and over single categories such as LC_NUMERIC, so
    // the machine's own settings can't bring the decimal point back.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    return true;
}();

namespace {

// Whole messages, as the user sees them. The data tables further down pass just a telling
// fragment, such as «не более 99», to the same expectError().
const QString StandardTaken = QStringLiteral("Стандарт с указанным именем существует. Измените его.");
const QString ScaleTaken = QStringLiteral("Шкала с указанным именем существует. Измените его.");
const QString ErrorCaption = QStringLiteral("Ошибка");

// A new QImage of a given size holds uninitialised pixels, so the fill is what makes the saved
// picture the same on each run.
QImage Picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A standards folder, the store over it, the two dialogs and the editor, with scripted
// showings and prompts.
struct Bench {
    // Members are destroyed in reverse order, so the directory, being first, is removed from disk
    // only after the store, the dialogs and the editor are gone.
    QTemporaryDir dir;
    QString folder;
    StandardContainer store;
    ScriptedPrompter prompter;
    TStandartDialog standartDialog;
    TScaleDialog scaleDialog;
    TMstDialog mstDialog;
    DialogScript<TStandartDialog> standartScript;
    DialogScript<TScaleDialog> scaleScript;
    DialogScript<TMstDialog> mstScript;
    // Has to stay below the store, the prompter and both dialogs: members are initialised in
    // declaration order, and the editor is constructed from these four.
    StandardEditor editor{store, prompter, standartDialog, scaleDialog};

    Bench()
    {
        // The trailing slash matters: tests build paths by plain concatenation, so "A.stn" becomes
        // ".../Stencil/A.stn". The standards sit one level below the temporary directory, so a
        // snapshot of dir.path() also shows anything written beside the folder, for example
        // through a name like "..".
        folder = dir.path() + QStringLiteral("/Stencil/");
        QDir().mkpath(folder);
        store.SetFolder(folder);
        // From here on the scripts stand in for showing the dialogs, so an editor call runs
        // through its dialogs and returns without a user. Steps must therefore be queued before
        // the editor call that uses them.
        editor.SetShowStandartDialog(standartScript.show());
        editor.SetShowScaleDialog(scaleScript.show());
        scaleDialog.SetMstDialog(&mstDialog, &prompter, mstScript.show());
    }

    // Asks the store for a fresh listing on each call. Tests hand the result to AddStandard() and
    // EditStandard() as the names already taken.
    QStringList ListedNames() const
    {
        QStringList names;
        for (const StandardListEntry &e : store.ListStandards()) names << e.Name;
        return names;
    }

    // A standard with scales, each holding one picture named after the scale.
    void MakeStandard(const QString &name, const QStringList &scales)
    {
        // QVERIFY inside a helper returns from the helper alone. The failure is recorded, but the
        // calling test carries on with a half-built standard, so the first reported failure is the
        // one to read.
        QVERIFY(store.NewStandard(name, QStringLiteral("Стандарт ") + name));
        for (const QString &scale : scales) {
            // The new scale becomes the current one, which is why the lines below can ask for
            // GetCurrentScaleIndex(). After the loop the last scale stays current, so tests about
            // the first scale call SetCurrentScale(0). The values 0.5 µm and 100 come back later
            // as "1:0,50000 мкм" and "100".
            QVERIFY(store.AddScale(scale, QStringLiteral("Шкала ") + scale, 0.5f, LengthUnit::Micrometre, 100));
            const QString picture = QStringLiteral("p_") + scale;
            QVERIFY(SaveImageFile(Picture(8, 6, Qt::darkGreen),
                                  store.ScaleFolder(store.GetCurrentScaleIndex()) + QLatin1Char('/') + picture
                                      + QStringLiteral(".bmp")));
            // The picture is listed by its base name, without ".bmp". For scale k1 the file is
            // k1/p_k1.bmp and the entry is "p_k1".
            QVERIFY(store.AppendImage(picture));
            // Writes the .stn file for each scale, so what the tests later snapshot or load from
            // disk already includes the scale and its picture.
            QVERIFY(store.SaveStandard());
        }
    }

    // The argument is relative to the standards folder and works for files and folders alike, for
    // example "A.stn" or "A/k1".
    bool Exists(const QString &relative) const { return QFileInfo::exists(folder + relative); }

    // Meant as the last step after the editor calls. A test that queues more steps afterwards
    // calls it again, since the earlier call says nothing about them. The prompter's problems are
    // joined into the failure text, one per line.
    void VerifyDone()
    {
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join(QLatin1Char('\n'))));
        QVERIFY(standartScript.done());
        QVERIFY(scaleScript.done());
        QVERIFY(mstScript.done());
    }
};

auto FillStandard(const QString &name, const QString &title)
{
    // Captures by value: the returned function runs later, inside an editor call, when the strings
    // passed to FillStandard() may no longer exist.
    return [=](TStandartDialog &d) {
        d.Standart()->setText(name);
        d.Name()->setText(title);
    };
}

// The magnification is text rather than a number, so that tests can type things like "сто" or
// "12,5". As with FillStandard(), the result can be queued in a script or called directly on an
// open dialog.
auto FillScale(const QString &name, const QString &title, const QString &magnification)
{
    return [=](TScaleDialog &d) {
        d.Scal()->setText(name);
        d.Name()->setText(title);
        d.EditDiop()->setText(magnification);
    };
}

} // namespace

// Tests share no folder or store: each builds its own Bench, and the loops over adding and editing
// build a new one per pass. They can therefore run alone or in any order.
class StandardEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Checks that the locale really took effect. Qt Test runs no test function when initTestCase()
    // fails, so a machine without Russian number formatting stops here instead of failing later on
    // labels such as "1:0,50000 мкм".
    void initTestCase()
    {
        QVERIFY(russianLocale);
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    }

    void addingTheFirstStandardCreatesAWritableFileThatSurvivesARestart()
    {
        Bench b;
        QStringList openedWith;
        // Reads the fields before overwriting them, so openedWith holds the texts a new standard
        // starts with. Capturing by reference is fine here because the step runs inside
        // AddStandard() below, while openedWith is alive.
        b.standartScript.accept([&](TStandartDialog &d) {
            openedWith << d.Standart()->text() << d.Name()->text();
            FillStandard(QStringLiteral("Сталь 20"), QStringLiteral("Углеродистая сталь"))(d);
        });
        QCOMPARE(b.editor.AddStandard({}), EditResult::StandardAdded);
        QCOMPARE(openedWith, (QStringList{QStringLiteral("Стандарт"), QStringLiteral("Название")}));

        QFile file(b.folder + QStringLiteral("Сталь 20.stn"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 514276);
        // The explicit length 3 keeps the zero byte. Without it QByteArray would stop at the
        // terminator, hold two bytes and never equal left(3).
        QCOMPARE(bytes.left(3), QByteArray("G2\0", 3));
        // Byte 3 is the writable flag; readOnlyStandardRefusesEditingBeforeAnyDialog() sets the
        // same byte to 0. The cast gives QCOMPARE two operands of one type.
        QCOMPARE(int(bytes.at(3)), 1);
        QVERIFY(QFileInfo(b.folder + QStringLiteral("Сталь 20")).isDir());
        QCOMPARE(b.store.GetStandardName(), QStringLiteral("Сталь 20"));

        b.scaleScript.accept(FillScale(QStringLiteral("k1"), QStringLiteral("Зерно"), QStringLiteral("200")));
        QCOMPARE(b.editor.AddScale(), EditResult::ScaleAdded);
        b.VerifyDone();

        // A second container has nothing in memory from the first, so what it reports can only
        // come from the folder. It stands for the next start of the program.
        StandardContainer restarted;
        restarted.SetFolder(b.folder);
        const std::vector<StandardListEntry> listed = restarted.ListStandards();
        QCOMPARE(int(listed.size()), 1);
        QCOMPARE(listed[0].Title, QStringLiteral("Углеродистая сталь"));
        QVERIFY(restarted.LoadStandard(b.folder + QStringLiteral("Сталь 20.stn")));
        QCOMPARE(restarted.GetScaleCount(), 1);
        QCOMPARE(restarted.GetScaleName(0), QStringLiteral("k1"));
        QCOMPARE(restarted.GetMagnification(0), 200);
        QCOMPARE(restarted.Scale(0).Title, QStringLiteral("Зерно"));
        // The scale's folder is there although no picture has been added to it yet.
        QVERIFY(QFileInfo(b.folder + QStringLiteral("Сталь 20/k1")).isDir());
    }

    // Names are compared exactly, so "СТАЛЬ" is free while "Сталь" is taken. The two Exists()
    // checks can tell the files apart only on a file system that distinguishes case.
    void aTakenStandardNameReopensTheDialogAndOneDifferingInCaseIsAccepted()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("Сталь"), {});
        QStringList reopenedWith;
        b.standartScript.accept(FillStandard(QStringLiteral("Сталь"), QStringLiteral("Другая")))
            .accept([&](TStandartDialog &d) {
                reopenedWith << d.Standart()->text() << d.Name()->text();
                // Changes the name alone. The title "Другая" found in the store at the end
                // therefore proves that the reopened dialog kept what was typed before the
                // refusal.
                d.Standart()->setText(QStringLiteral("СТАЛЬ"));
            });
        b.prompter.expectError(StandardTaken, ErrorCaption);
        QCOMPARE(b.editor.AddStandard(b.ListedNames()), EditResult::StandardAdded);
        QCOMPARE(reopenedWith, (QStringList{QStringLiteral("Сталь"), QStringLiteral("Другая")}));
        QVERIFY(b.Exists(QStringLiteral("Сталь.stn")));
        QVERIFY(b.Exists(QStringLiteral("СТАЛЬ.stn")));
        QCOMPARE(b.store.GetStandardTitle(), QStringLiteral("Другая"));
        b.VerifyDone();
    }

    // Each row has one bad text, in the name or in the title, and a fragment of the message that
    // must name the reason. The same rows serve both adding and editing.
    void unusableStandardTextsAreRefusedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("t") << QStringLiteral("«/»");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("t") << QStringLiteral("«/»");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("t") << QStringLiteral("«..»");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("t") << QStringLiteral("«.»");
        QTest::newRow("empty") << QString() << QStringLiteral("t") << QStringLiteral("пуст");
        QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("t")
                                           << QStringLiteral("управляющие");
        QTest::newRow("no CP1251 form") << QStringLiteral("鋼") << QStringLiteral("t")
                                        << QStringLiteral("нельзя сохранить");
        // One byte over the limit of 99 for a name; the letters are ASCII, so characters and bytes
        // agree.
        QTest::newRow("name of 100 bytes") << QString(100, QLatin1Char('n')) << QStringLiteral("t")
                                           << QStringLiteral("не более 99");
        // The letter is Cyrillic and takes one byte in CP1251, so 152 characters make 152 bytes,
        // one over the limit of 151. In UTF-8 the same text would take 304.
        QTest::newRow("title of 152 bytes") << QStringLiteral("Новый") << QString(152, QChar(0x0442))
                                            << QStringLiteral("не более 151");
        QTest::newRow("title without CP1251 form") << QStringLiteral("Новый") << QStringLiteral("鋼")
                                                   << QStringLiteral("нельзя сохранить");
        // Names a standards folder shared with Windows, or the listing itself, cannot keep.
        QTest::newRow("single space") << QStringLiteral(" ") << QStringLiteral("t") << QStringLiteral("пробелом");
        QTest::newRow("leading space") << QStringLiteral(" Сталь2") << QStringLiteral("t") << QStringLiteral("пробелом");
        QTest::newRow("trailing space") << QStringLiteral("Сталь2 ") << QStringLiteral("t") << QStringLiteral("пробелом");
        QTest::newRow("leading dot (a hidden file)") << QStringLiteral(".ГОСТ") << QStringLiteral("t")
                                                    << QStringLiteral("точкой");
        QTest::newRow("colon") << QStringLiteral("ГОСТ: 5639") << QStringLiteral("t") << QStringLiteral(": < > | ? * \"");
        QTest::newRow("question mark") << QStringLiteral("Что?") << QStringLiteral("t") << QStringLiteral(": < > | ? * \"");
        QTest::newRow("quote") << QStringLiteral("\"A\"") << QStringLiteral("t") << QStringLiteral(": < > | ? * \"");
    }
    void unusableStandardTextsAreRefusedWithNothingChanged()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Adding and editing must refuse the same texts, so each row runs twice, with a new Bench
        // each time because the scripts and prompts are used up by a pass.
        for (const bool adding : {true, false}) {
            Bench b;
            b.MakeStandard(QStringLiteral("Сталь"), {QStringLiteral("k1")});
            const auto before = FolderSnapshot(b.dir.path());
            QStringList reopenedWith;
            // The first showing is accepted with the bad text and the second is cancelled. The
            // second showing only happens if the editor reopens the dialog after the error, and it
            // must hold the typed text unchanged.
            b.standartScript.accept(FillStandard(name, title)).cancel([&](TStandartDialog &d) {
                reopenedWith << d.Standart()->text() << d.Name()->text();
            });
            b.prompter.expectError(message, ErrorCaption);
            const EditResult result = adding ? b.editor.AddStandard(b.ListedNames()) : b.editor.EditStandard(b.ListedNames());
            QCOMPARE(result, EditResult::None);
            QCOMPARE(reopenedWith, (QStringList{name, title}));
            QCOMPARE(FolderSnapshot(b.dir.path()), before);
            QCOMPARE(b.store.GetStandardName(), QStringLiteral("Сталь"));
            b.VerifyDone();
        }
    }

    void renamingAStandardMovesItsPicturesAndRemovesTheOldFolderAndFile()
    {
        Bench b;
        // C is made first so that A, made last, is the current standard and the one EditStandard()
        // works on. C is there only to occupy a name.
        b.MakeStandard(QStringLiteral("C"), {});
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1"), QStringLiteral("k2")});
        QStringList openedWith;
        b.standartScript
            .accept([&](TStandartDialog &d) {
                openedWith << d.Standart()->text() << d.Name()->text();
                // First try: "C" belongs to another standard, so the editor shows the error and
                // opens the dialog again. The second step then gives the free name "B".
                d.Standart()->setText(QStringLiteral("C"));
            })
            .accept(FillStandard(QStringLiteral("B"), QStringLiteral("Стандарт Б")));
        b.prompter.expectError(StandardTaken, ErrorCaption);
        QCOMPARE(b.editor.EditStandard(b.ListedNames()), EditResult::StandardEdited);
        QCOMPARE(openedWith, (QStringList{QStringLiteral("A"), QStringLiteral("Стандарт A")}));

        QVERIFY(b.Exists(QStringLiteral("B/k1/p_k1.bmp")));
        QVERIFY(b.Exists(QStringLiteral("B/k2/p_k2.bmp")));
        QVERIFY(b.Exists(QStringLiteral("B.stn")));
        QVERIFY(!b.Exists(QStringLiteral("A")));
        QVERIFY(!b.Exists(QStringLiteral("A.stn")));
        QVERIFY(b.Exists(QStringLiteral("C.stn")));
        QCOMPARE(b.store.GetStandardName(), QStringLiteral("B"));
        QCOMPARE(b.store.GetStandardTitle(), QStringLiteral("Стандарт Б"));
        b.VerifyDone();

        // Only the title: the file is rewritten at once and keeps it.
        b.standartScript.accept([](TStandartDialog &d) { d.Name()->setText(QStringLiteral("Новое название")); });
        QCOMPARE(b.editor.EditStandard(b.ListedNames()), EditResult::StandardEdited);
        // Loaded through a separate container, so the new title must already be in B.stn and not
        // just in the store's memory. The count of 2 shows that rewriting the file kept both
        // scales.
        StandardContainer other;
        other.SetFolder(b.folder);
        QVERIFY(other.LoadStandard(b.folder + QStringLiteral("B.stn")));
        QCOMPARE(other.GetStandardTitle(), QStringLiteral("Новое название"));
        QCOMPARE(other.GetScaleCount(), 2);
        b.VerifyDone();
    }

    void cancellingTheStandardDialogChangesNothing()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1")});
        const auto before = FolderSnapshot(b.dir.path());
        // The fields are filled before cancelling, so the test would notice if typed values were
        // stored anyway. The first step serves EditStandard(), the second AddStandard().
        b.standartScript.cancel(FillStandard(QStringLiteral("B"), QStringLiteral("x")))
            .cancel(FillStandard(QStringLiteral("D"), QStringLiteral("y")));
        QCOMPARE(b.editor.EditStandard(b.ListedNames()), EditResult::None);
        QCOMPARE(b.editor.AddStandard(b.ListedNames()), EditResult::None);
        QCOMPARE(FolderSnapshot(b.dir.path()), before);
        QCOMPARE(b.store.GetStandardName(), QStringLiteral("A"));
        b.VerifyDone();
    }

    void deletingAStandardAsksFirst()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1"), QStringLiteral("k2")});
        const QString question =
            QStringLiteral("ВНИМАНИЕ! Стандарт «A» и все входящие в него шкалы будут удалены вместе с изображениями "
                           "эталонов! Продолжить?");
        const auto before = FolderSnapshot(b.dir.path());
        // The last argument is the scripted answer. With "no" the folder must stay identical, and
        // the standard must remain current, because the second DeleteStandard() asks about "A"
        // again.
        b.prompter.expectQuestion(question, QStringLiteral("Удаление стандарта"), false);
        QCOMPARE(b.editor.DeleteStandard(), EditResult::None);
        QCOMPARE(FolderSnapshot(b.dir.path()), before);

        b.prompter.expectQuestion(question, QStringLiteral("Удаление стандарта"), true);
        QCOMPARE(b.editor.DeleteStandard(), EditResult::StandardDeleted);
        QVERIFY(!b.Exists(QStringLiteral("A.stn")));
        QVERIFY(!b.Exists(QStringLiteral("A")));
        QVERIFY(b.ListedNames().isEmpty());
        QCOMPARE(b.prompter.calls().back().text, question);
        b.VerifyDone();
    }

    // Blanks around the number and a plus sign are tolerated. "12,5" is refused even though the
    // comma is the decimal separator of this locale, "-5" and "0" are whole but not positive, and
    // 99999999999 exceeds the 32-bit maximum of 2147483647.
    void theTypedMagnificationIsTakenOnlyAsAWholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored"); // 0: refused
        QTest::newRow("100") << QStringLiteral("100") << 100;
        QTest::newRow("blanks around") << QStringLiteral(" 250 ") << 250;
        QTest::newRow("plus sign") << QStringLiteral("+50") << 50;
        QTest::newRow("fraction") << QStringLiteral("12.5") << 0;
        QTest::newRow("comma fraction") << QStringLiteral("12,5") << 0;
        QTest::newRow("letters") << QStringLiteral("сто") << 0;
        QTest::newRow("trailing letters") << QStringLiteral("100x") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("negative") << QStringLiteral("-5") << 0;
        QTest::newRow("beyond 32 bits") << QStringLiteral("99999999999") << 0;
    }
    void theTypedMagnificationIsTakenOnlyAsAWholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {});
        const auto before = FolderSnapshot(b.dir.path());
        b.scaleScript.accept(FillScale(QStringLiteral("k1"), QStringLiteral("Шкала"), typed));
        if (stored > 0) {
            QCOMPARE(b.editor.AddScale(), EditResult::ScaleAdded);
            QCOMPARE(b.store.GetMagnification(0), stored);
            // Reads the number back from the file as well, since the store's own value would be
            // right even if nothing had been saved.
            StandardContainer reloaded;
            reloaded.SetFolder(b.folder);
            QVERIFY(reloaded.LoadStandard(b.folder + QStringLiteral("A.stn")));
            QCOMPARE(reloaded.GetMagnification(0), stored);
        } else {
            QStringList reopenedWith;
            // Queued only for refused input. An accepted number closes the dialog for good, and
            // this second step would be left over.
            b.scaleScript.cancel([&](TScaleDialog &d) {
                reopenedWith << d.Scal()->text() << d.Name()->text() << d.EditDiop()->text();
            });
            b.prompter.expectError(QStringLiteral("Увеличение должно быть"), ErrorCaption);
            QCOMPARE(b.editor.AddScale(), EditResult::None);
            QCOMPARE(reopenedWith, (QStringList{QStringLiteral("k1"), QStringLiteral("Шкала"), typed}));
            QCOMPARE(b.store.GetScaleCount(), 0);
            QCOMPARE(FolderSnapshot(b.dir.path()), before);
        }
        b.VerifyDone();
    }

    void scaleNamesMustDifferExactly()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1"), QStringLiteral("k2")});
        QStringList openedWith;
        b.scaleScript
            .accept([&](TScaleDialog &d) {
                // Records the defaults of a new scale: placeholder texts, magnification 100 and a
                // label of one pixel per pixel, written with the locale's comma and five decimals.
                openedWith << d.Scal()->text() << d.Name()->text() << d.EditDiop()->text() << d.MastLabel()->text();
                FillScale(QStringLiteral("k1"), QStringLiteral("Третья"), QStringLiteral("100"))(d);
            })
            .accept([](TScaleDialog &d) { d.Scal()->setText(QStringLiteral("K1")); });
        b.prompter.expectError(ScaleTaken, ErrorCaption);
        QCOMPARE(b.editor.AddScale(), EditResult::ScaleAdded);
        QCOMPARE(openedWith, (QStringList{QStringLiteral("Шкала"), QStringLiteral("Название шкалы"),
                                          QStringLiteral("100"), QStringLiteral("1:1,00000 пикс")}));
        QCOMPARE(b.store.GetScaleCount(), 3);
        QCOMPARE(b.store.GetScaleName(2), QStringLiteral("K1"));
        QCOMPARE(b.store.GetCurrentScaleIndex(), 2);
        b.VerifyDone();
    }

    void editingAScaleChecksTheNewNameAndKeepsPicturesWhenOnlyTheMagnificationChanges()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1"), QStringLiteral("k2")});
        // MakeStandard() leaves k2 current, while this test edits k1.
        b.store.SetCurrentScale(0);
        const QByteArray picture = FolderSnapshot(b.folder).value(QStringLiteral("A/k1/p_k1.bmp"));
        // value() returns an empty array for a path that isn't in the snapshot. Without this check
        // a missing picture would compare equal to another missing one further down.
        QVERIFY(!picture.isEmpty());
        QStringList openedWith;
        b.scaleScript
            .accept([&](TScaleDialog &d) {
                openedWith << d.Scal()->text() << d.Name()->text() << d.EditDiop()->text() << d.MastLabel()->text();
                d.Scal()->setText(QStringLiteral("k2"));
            })
            .accept([](TScaleDialog &d) {
                // Going back to "k1" must pass: a scale's own name doesn't count as taken by
                // another one. Only the magnification differs from the stored scale, so the
                // picture has to stay byte for byte the same.
                d.Scal()->setText(QStringLiteral("k1"));
                d.EditDiop()->setText(QStringLiteral("500"));
            });
        b.prompter.expectError(ScaleTaken, ErrorCaption);
        QCOMPARE(b.editor.EditScale(), EditResult::ScaleEdited);
        QCOMPARE(openedWith, (QStringList{QStringLiteral("k1"), QStringLiteral("Шкала k1"), QStringLiteral("100"),
                                          QStringLiteral("1:0,50000 мкм")}));
        QCOMPARE(b.store.GetMagnification(0), 500);
        const auto after = FolderSnapshot(b.folder);
        QCOMPARE(after.value(QStringLiteral("A/k1/p_k1.bmp")), picture);
        StandardContainer reloaded;
        reloaded.SetFolder(b.folder);
        QVERIFY(reloaded.LoadStandard(b.folder + QStringLiteral("A.stn")));
        QCOMPARE(reloaded.GetMagnification(0), 500);
        QCOMPARE(reloaded.GetScaleName(0), QStringLiteral("k1"));
        b.VerifyDone();

        // A new name moves the pictures to the folder of that name.
        b.scaleScript.accept([](TScaleDialog &d) { d.Scal()->setText(QStringLiteral("k9")); });
        QCOMPARE(b.editor.EditScale(), EditResult::ScaleEdited);
        // Only the folder takes the new name; the picture file inside is still called p_k1.bmp.
        QVERIFY(b.Exists(QStringLiteral("A/k9/p_k1.bmp")));
        QVERIFY(!b.Exists(QStringLiteral("A/k1")));
        QCOMPARE(b.store.GetScaleName(0), QStringLiteral("k9"));
        b.VerifyDone();
    }

    // The same idea as the table for standards, but the title limit is 155 bytes here instead of
    // 151.
    void unusableScaleTextsAreRefusedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash") << QStringLiteral("x/y") << QStringLiteral("t") << QStringLiteral("«/»");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("t") << QStringLiteral("«..»");
        QTest::newRow("empty") << QString() << QStringLiteral("t") << QStringLiteral("пуст");
        // A Cyrillic letter is one byte in CP1251, so 100 of them are 100 bytes, one over the
        // limit.
        QTest::newRow("name of 100 bytes") << QString(100, QChar(0x0448)) << QStringLiteral("t")
                                           << QStringLiteral("не более 99");
        QTest::newRow("title of 156 bytes") << QStringLiteral("k3") << QString(156, QLatin1Char('t'))
                                            << QStringLiteral("не более 155");
        QTest::newRow("single space") << QStringLiteral(" ") << QStringLiteral("t") << QStringLiteral("пробелом");
        QTest::newRow("trailing dot") << QStringLiteral("k3.") << QStringLiteral("t") << QStringLiteral("точкой");
        QTest::newRow("asterisk") << QStringLiteral("k*") << QStringLiteral("t") << QStringLiteral(": < > | ? * \"");
        QTest::newRow("angle bracket") << QStringLiteral("<k>") << QStringLiteral("t") << QStringLiteral(": < > | ? * \"");
    }
    void unusableScaleTextsAreRefusedWithNothingChanged()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, message);
        for (const bool adding : {true, false}) {
            Bench b;
            b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1")});
            const auto before = FolderSnapshot(b.dir.path());
            QStringList reopenedWith;
            b.scaleScript.accept(FillScale(name, title, QStringLiteral("100"))).cancel([&](TScaleDialog &d) {
                reopenedWith << d.Scal()->text() << d.Name()->text();
            });
            b.prompter.expectError(message, ErrorCaption);
            // The standard has a single scale, k1, which is current, so EditScale() works on it.
            // Both calls go through the same refusal and reopening, and must leave k1 as it was.
            QCOMPARE(adding ? b.editor.AddScale() : b.editor.EditScale(), EditResult::None);
            QCOMPARE(reopenedWith, (QStringList{name, title}));
            QCOMPARE(FolderSnapshot(b.dir.path()), before);
            QCOMPARE(b.store.GetScaleCount(), 1);
            QCOMPARE(b.store.GetScaleName(0), QStringLiteral("k1"));
            b.VerifyDone();
        }
    }

    void editingWithoutScalesDisablesTheNamesAndStoresNothing()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {});
        const auto before = FolderSnapshot(b.dir.path());
        QList<bool> enabled;
        // Adds four flags per showing: name, title, pixel size button, magnification. EditScale()
        // gives false, false, false, true, then AddScale() gives four times true. Both use one
        // dialog object, so the fields disabled by the first showing must be enabled again for the
        // second.
        const auto look = [&](TScaleDialog &d) {
            enabled << d.Scal()->isEnabled() << d.Name()->isEnabled() << d.SetMButton()->isEnabled()
                    << d.EditDiop()->isEnabled();
        };
        // The first showing is accepted, not cancelled, to prove that even OK stores nothing when
        // there is no scale to edit.
        b.scaleScript.accept(look).cancel(look);
        QCOMPARE(b.editor.EditScale(), EditResult::None);
        QCOMPARE(b.editor.AddScale(), EditResult::None);
        QCOMPARE(enabled, (QList<bool>{false, false, false, true, true, true, true, true}));
        QCOMPARE(FolderSnapshot(b.dir.path()), before);
        b.VerifyDone();
    }

    // "Редактировать" after the last scale or standard went: never the deleted scale's values.
    void editingWithoutAScaleOrStandardShowsNoDeletedScale()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1")});
        QVERIFY(b.store.DeleteStandard());
        QCOMPARE(b.editor.EditScale(false), EditResult::None); // no standard: nothing opens
        QCOMPARE(b.scaleScript.shown(), 0);

        QStringList shown;
        // With true the dialog does open, although the store has no scale left. It must show the
        // defaults for a new scale, not "k1" and "Шкала k1".
        b.scaleScript.cancel([&](TScaleDialog &d) { shown << d.Scal()->text() << d.Name()->text() << d.EditDiop()->text(); });
        QCOMPARE(b.editor.EditScale(true), EditResult::None);
        QCOMPARE(shown, (QStringList{QStringLiteral("Шкала"), QStringLiteral("Название шкалы"), QStringLiteral("100")}));
        b.VerifyDone();
    }

    // A read-only standard: each editing button says so at once and opens no dialog.
    void readOnlyStandardRefusesEditingBeforeAnyDialog()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("RO"), {QStringLiteral("k1")});
        QFile file(b.folder + QStringLiteral("RO.stn"));
        // ReadWrite keeps the contents, whereas WriteOnly alone would truncate the file. Only the
        // byte at offset 3 is replaced.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(3));
        QVERIFY(file.write(QByteArray(1, '\0')) == 1); // Writable 0
        file.close();
        // The store still holds the writable version from MakeStandard(), so it has to load the
        // file again. The file is closed first, which flushes the changed byte to disk.
        QVERIFY(b.store.LoadStandard(b.folder + QStringLiteral("RO.stn")));
        const auto before = FolderSnapshot(b.dir.path());
        const QString readOnly = QStringLiteral("Стандарт «RO» только для чтения: его нельзя изменить.");
        // One message for each of the five editor calls below.
        for (int i = 0; i < 5; ++i) b.prompter.expectError(readOnly, ErrorCaption);
        QCOMPARE(b.editor.EditStandard(b.ListedNames()), EditResult::None);
        QCOMPARE(b.editor.DeleteStandard(), EditResult::None);
        QCOMPARE(b.editor.AddScale(), EditResult::None);
        QCOMPARE(b.editor.EditScale(), EditResult::None);
        QCOMPARE(b.editor.RemoveScale(), EditResult::None);
        QCOMPARE(b.standartScript.shown() + b.scaleScript.shown(), 0);
        QCOMPARE(FolderSnapshot(b.dir.path()), before);
        b.VerifyDone();
    }

    void addingStopsAt49Scales()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {});
        // Fills the store directly, without the editor, with scales named "0" to "48". The next
        // AddScale() would make the fiftieth and must return before its dialog is shown.
        for (int i = 0; i < 49; ++i) QVERIFY(b.store.AddScale(QString::number(i), QString(), 1.0f, LengthUnit::Pixel, 100));
        QCOMPARE(b.editor.AddScale(), EditResult::None);
        QCOMPARE(b.scaleScript.shown(), 0);
        b.VerifyDone();
    }

    void removingAScaleAsksFirst()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {QStringLiteral("k1"), QStringLiteral("k2")});
        b.store.SetCurrentScale(0);
        const QString question =
            QStringLiteral("ВНИМАНИЕ! Шкала k1 и все входящие в неё изображения будут удалены! Продолжить?");
        // Two answers to the same question: the first call is declined and must leave the picture
        // on disk, the second is confirmed. Removing k1 moves k2 down to index 0.
        b.prompter.expectQuestion(question, QStringLiteral("Удаление шкалы"), false)
            .expectQuestion(question, QStringLiteral("Удаление шкалы"), true);
        QCOMPARE(b.editor.RemoveScale(), EditResult::None);
        QVERIFY(b.Exists(QStringLiteral("A/k1/p_k1.bmp")));
        QCOMPARE(b.editor.RemoveScale(), EditResult::ScaleDeleted);
        QVERIFY(!b.Exists(QStringLiteral("A/k1")));
        QCOMPARE(b.store.GetScaleCount(), 1);
        QCOMPARE(b.store.GetScaleName(0), QStringLiteral("k2"));
        QCOMPARE(b.prompter.calls().back().text, question);
        b.VerifyDone();
    }

    void determiningThePixelSizeOfReferenceImages()
    {
        Bench b;
        b.MakeStandard(QStringLiteral("A"), {});
        // Leaves a text in the name field beforehand. The showing below must replace it with
        // "Масштаб эталона" and disable the field.
        DialogControl<QLineEdit>(&b.mstDialog, "EditName")->setText(QStringLiteral("x100"));
        QStringList seen;
        b.mstScript
            .accept([&](TMstDialog &d) {
                seen << DialogControl<QLineEdit>(&d, "EditName")->text() << (DialogControl<QLineEdit>(&d, "EditName")->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
                // Not a number, so the dialog reports the error and opens again with "ноль" still
                // in the field.
                DialogControl<QLineEdit>(&d, "EditMst")->setText(QStringLiteral("ноль"));
            })
            .accept([&](TMstDialog &d) {
                seen << DialogControl<QLineEdit>(&d, "EditMst")->text();
                DialogControl<QLineEdit>(&d, "EditMst")->setText(QStringLiteral("0,35"));
                // Entry 4 of the unit list is the millimetre, as the check of the stored unit
                // below confirms.
                DialogControl<QComboBox>(&d, "ComboRaz")->setCurrentIndex(4);
            });
        b.prompter.expectError(QStringLiteral("Размер пикселя"), ErrorCaption);
        QString label;
        b.scaleScript.accept([&](TScaleDialog &d) {
            FillScale(QStringLiteral("k1"), QStringLiteral("Шкала"), QStringLiteral("100"))(d);
            // Opens the pixel size dialog from within the scale dialog. Both queued showings, the
            // refused and the accepted one, run before this call returns, so the label read on the
            // next line already has the new size.
            d.SetMButtonClick();
            label = d.MastLabel()->text();
        });
        QCOMPARE(b.editor.AddScale(), EditResult::ScaleAdded);
        QCOMPARE(seen, (QStringList{QStringLiteral("Масштаб эталона"), QStringLiteral("disabled"), QStringLiteral("ноль")}));
        QCOMPARE(label, QStringLiteral("1:0,3500 мм"));
        // The size passes through a float, and 0.35f widened to double is about 0.349999994. A
        // plain 0.35 would differ by more than QCOMPARE's tolerance for doubles.
        QCOMPARE(b.store.Scale(0).PixelSize, double(0.35f));
        QCOMPARE(b.store.Scale(0).Unit, LengthUnit::Millimetre);
        b.VerifyDone();

        // Cancel keeps what the dialog held.
        b.scaleDialog.SetScaleValues(QStringLiteral("k"), QStringLiteral("t"), 2.5f, LengthUnit::Micrometre, 100);
        // The label and PixelSize() must still show the 2.5 µm set just above, not the 0,35 mm
        // accepted in the earlier showing of the same dialog.
        b.mstScript.cancel();
        b.scaleDialog.SetMButtonClick();
        QCOMPARE(b.scaleDialog.MastLabel()->text(), QStringLiteral("1:2,50000 мкм"));
        QCOMPARE(b.scaleDialog.PixelSize(), 2.5f);
        b.VerifyDone();
    }
};

// Creates the application object the dialogs need, after the locale initialiser at the top has
// run. The .moc include has to follow, because a class with Q_OBJECT defined in a .cpp file gets
// its meta-object code from there.
QTEST_MAIN(StandardEditorTest)
#include "test_standard_editor.moc"
