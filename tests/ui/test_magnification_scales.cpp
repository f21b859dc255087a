// The magnification-scale buttons, the "Масштаб" dialog and the calibration from a
// drawn segment.
#include "dialog_script.h"
#include "scripted_prompter.h"

#include "dialogs/kalib_win.h"
#include "dialogs/kalk_mast_dialog.h"
#include "dialogs/mst_dialog.h"
#include "editing/magnification_scale_editor.h"
#include "formats/image_io.h"
#include "measure/length_unit.h"
#include "measure/magnification_scales.h"

#include "dialog_controls.h"
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

// Numbers in edit fields follow the system locale; these tests expect the Russian one
// (comma as decimal separator), set before the application reads it.
static const bool russianLocale = [] {
    // A namespace-scope initialiser runs before main, and so before QTEST_MAIN creates the
    // application object. initTestCase reads the flag and checks that the locale really took
    // effect.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    return true;
}();

namespace {

const QString ErrorCaption = QStringLiteral("Ошибка");

// A scale editor wired to a scripted prompter and a scripted dialog, with its file in a temporary
// folder. The order of the members matters: path is built from dir, and editor from table, path,
// prompter and dialog, so each has to be declared after what it is built from. Destruction runs
// the other way round, so the editor goes first and the folder last.
struct ScalesBench {
    QTemporaryDir dir;
    QString path;
    MagnificationScaleTable table;
    ScriptedPrompter prompter;
    TMstDialog dialog;
    DialogScript<TMstDialog> script;
    MagnificationScaleEditor editor;

    ScalesBench()
        : path(dir.path() + QStringLiteral("/data.mst"))
        , editor(table, path, prompter, dialog)
    {
        // The script stands in for the dialog's modal loop, so a click handler runs through to its
        // result without waiting for a user.
        editor.SetShowDialog(script.show());
    }

    // Fills the table in memory only and writes no file, which lets tests use the absence of the
    // file as proof that nothing was saved. Names count from 1 like the menu items: item 2 is
    // "s2", held in Scales[1].
    void Fill(int count)
    {
        table.Count = count;
        for (int i = 0; i < count; ++i) {
            table.Scales[size_t(i)].Name = QStringLiteral("s%1").arg(i + 1);
            table.Scales[size_t(i)].PixelSize = 0.1 * (i + 1);
            table.Scales[size_t(i)].Unit = LengthUnit::Micrometre;
        }
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < table.Count; ++i) names << table.Scales[size_t(i)].Name;
        return names;
    }
    // Reads the file back into a fresh table, so that a comparison tests what was written and not
    // what is in memory. The index -99 shows up if loading leaves SelectedIndex alone, and a
    // missing or unreadable file gives Count -1, which no test expects. The failure is passed on
    // as a value because QVERIFY contains a plain return and cannot be used in a function that
    // returns something.
    MagnificationScaleTable Stored() const
    {
        MagnificationScaleTable stored;
        stored.SelectedIndex = -99;
        bool missing = false;
        const Outcome loaded = stored.Load(path, &missing);
        if (!loaded || missing) stored.Count = -1;
        return stored;
    }
    // Belongs after the last scripted click. A failed QVERIFY here marks the test as failed but
    // returns only from this helper, so the caller runs on.
    void VerifyDone()
    {
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join(QLatin1Char('\n'))));
        QVERIFY(script.done());
    }
};

auto FillScale(const QString &name, const QString &pixelSize, int unit)
{
    // Captures copies, because the step runs later, when the editor opens the dialog, and the
    // arguments may be temporaries. The unit is the index in ComboRaz: 0 is "пикс", 3 "мкм", 4
    // "мм", 5 "см" and 7 "км".
    return [=](TMstDialog &d) {
        DialogControl<QLineEdit>(&d, "EditName")->setText(name);
        DialogControl<QLineEdit>(&d, "EditMst")->setText(pixelSize);
        DialogControl<QComboBox>(&d, "ComboRaz")->setCurrentIndex(unit);
    };
}

// The "Масштаб" dialog with its calibration window and length dialog, all scripted.
struct CalibrationBench {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    TMstDialog mst;
    TKalibWin window;
    TKalkMastDialog measure;
    DialogScript<TKalibWin> windowScript;
    DialogScript<TKalkMastDialog> measureScript;

    CalibrationBench()
    {
        // The chain is wired from the inside out: mst opens window, and window opens measure, each
        // through its own script. The objects hand each other addresses of members of this bench,
        // so a test should keep the bench in place for as long as it uses them.
        window.SetMeasureDialog(&measure, &prompter, measureScript.show());
        mst.SetCalibration(&prompter, &window, windowScript.show());
    }

    // Writes a picture in one flat colour and returns its path. The colour is what
    // calibrationFromADrawnSegment expects to find unchanged under the drawn line.
    QString Picture(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 90));
        const QString path = dir.path() + QLatin1Char('/') + name;
        // The lambda gives QVERIFY a void function to return from, since Picture itself returns a
        // string. A failed save is recorded as a test failure, but the path is still returned.
        [&] { QVERIFY(SaveImageFile(image, path)); }();
        return path;
    }

    // The window's modal loop: run the drags, then report whether the window closed with OK.
    void Drag(const std::function<void(TKalibWin &)> &drags)
    {
        // The function is copied into the step because it runs only inside RunCalibration. What it
        // captures by reference must still exist then, so tests declare their result variables
        // before that call.
        windowScript.then([drags](TKalibWin &w) {
            drags(w);
            return w.result() == QDialog::Accepted;
        });
    }

    void VerifyDone()
    {
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join(QLatin1Char('\n'))));
        QVERIFY(windowScript.done());
        QVERIFY(measureScript.done());
    }
};

void Segment(TKalibWin &w, QPoint from, QPoint to)
{
    // The move is what sets the end of the segment. The release point is not taken into account,
    // so a press and a release alone would leave a segment without length.
    w.ImageMouseDown(Qt::LeftButton, from);
    w.ImageMouseMove(to);
    w.ImageMouseUp(to);
}

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data fills the table of rows
// for the test of the same name, which then runs once per row. Each test builds its own bench or
// dialog, so no table, file or text carries over from one to the next.
class MagnificationScalesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot first and runs none of the tests if it fails. On a system where the
    // Russian locale does not take effect, that gives one clear failure instead of many wrong
    // decimal separators.
    void initTestCase()
    {
        QVERIFY(russianLocale);
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    }

    void theDialogStartsWithItsOwnTexts()
    {
        TMstDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Масштаб"));
        QCOMPARE(DialogControl<QLineEdit>(&d, "EditName")->text(), QStringLiteral("Масштаб"));
        QCOMPARE(DialogControl<QLineEdit>(&d, "EditMst")->text(), QStringLiteral("1"));
        QCOMPARE(DialogControl<QComboBox>(&d, "ComboRaz")->count(), 8);
        QCOMPARE(DialogControl<QComboBox>(&d, "ComboRaz")->currentText(), QStringLiteral("мкм"));
        QCOMPARE(DialogControl<QComboBox>(&d, "ComboRaz")->itemText(0), QStringLiteral("пикс"));
        QCOMPARE(DialogControl<QComboBox>(&d, "ComboRaz")->itemText(7), QStringLiteral("км"));
        QCOMPARE(DialogControl<QPushButton>(&d, "Button1")->text(), QStringLiteral("Применить"));
        QVERIFY(DialogControl<QPushButton>(&d, "Button1")->isDefault());
        QCOMPARE(DialogControl<QPushButton>(&d, "Button2")->text(), QStringLiteral("Отмена"));
        QCOMPARE(DialogControl<QPushButton>(&d, "Button3")->text(), QStringLiteral("Калибр"));
        // The control must also be reachable by its object name, and the lookup must lead to the
        // same widget.
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("EditMst")), DialogControl<QLineEdit>(&d, "EditMst"));
        QVERIFY(!DialogControl<QLineEdit>(&d, "EditName")->accessibleName().isEmpty());
    }

    void addingWritesTheFileAndSelectsTheNewScale()
    {
        ScalesBench b;
        b.Fill(2);
        b.script.accept(FillScale(QStringLiteral("x100"), QStringLiteral("0,35"), 3));
        QCOMPARE(b.editor.AddScaleClick(1), std::optional<int>(3));
        QCOMPARE(b.table.Count, 3);
        QCOMPARE(b.table.Scales[2].Name, QStringLiteral("x100"));
        // The expected value goes through float because the size is kept with float precision:
        // 0.35f widened to double is about 0.34999999404, too far from 0.35 for QCOMPARE's
        // tolerance.
        QCOMPARE(b.table.Scales[2].PixelSize, double(0.35f));
        QCOMPARE(b.table.Scales[2].Unit, LengthUnit::Micrometre);
        QCOMPARE(QFileInfo(b.path).size(), 9608);
        const MagnificationScaleTable stored = b.Stored();
        QCOMPARE(stored.Count, 3);
        QCOMPARE(stored.SelectedIndex, 1); // the item selected when the file was written
        QCOMPARE(stored.Scales[2].Name, QStringLiteral("x100"));

        // The dialog keeps its last texts for the next add.
        QStringList openedWith;
        // The step reads the fields before it cancels, so it sees what the dialog opened with. The
        // list is compared after the click has returned.
        b.script.cancel([&](TMstDialog &d) { openedWith << DialogControl<QLineEdit>(&d, "EditName")->text() << DialogControl<QLineEdit>(&d, "EditMst")->text(); });
        QCOMPARE(b.editor.AddScaleClick(3), std::nullopt);
        QCOMPARE(openedWith, (QStringList{QStringLiteral("x100"), QStringLiteral("0,35")}));
        QCOMPARE(b.table.Count, 3);
        b.VerifyDone();
    }

    void editingShowsThePixelSizeWithFourDecimals()
    {
        ScalesBench b;
        b.Fill(3);
        b.table.Scales[1].PixelSize = 0.25;
        b.table.Scales[1].Unit = LengthUnit::Nanometre;
        // Disabled beforehand, so that the "enabled" expected below can only come from the editor
        // switching the field back on.
        DialogControl<QLineEdit>(&b.dialog, "EditName")->setEnabled(false);
        QStringList openedWith;
        b.script.accept([&](TMstDialog &d) {
            openedWith << DialogControl<QLineEdit>(&d, "EditName")->text() << DialogControl<QLineEdit>(&d, "EditMst")->text() << DialogControl<QComboBox>(&d, "ComboRaz")->currentText()
                       << (DialogControl<QLineEdit>(&d, "EditName")->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            // The size is typed with a dot although the locale uses a comma, and it must still be
            // read as 0.5. Unit 4 also changes the scale from nanometres to millimetres.
            FillScale(QStringLiteral("x400"), QStringLiteral("0.5"), 4)(d);
        });
        QCOMPARE(b.editor.EditScaleClick(2), std::optional<int>(2));
        QCOMPARE(openedWith, (QStringList{QStringLiteral("s2"), QStringLiteral("0,2500"), QStringLiteral("нм"),
                                          QStringLiteral("enabled")}));
        QCOMPARE(b.Names(), (QStringList{QStringLiteral("s1"), QStringLiteral("x400"), QStringLiteral("s3")}));
        QCOMPARE(b.table.Scales[1].PixelSize, 0.5);
        QCOMPARE(b.table.Scales[1].Unit, LengthUnit::Millimetre);
        QCOMPARE(b.Stored().SelectedIndex, 2);
        QCOMPARE(b.Stored().Scales[1].Name, QStringLiteral("x400"));

        // Item 0 ("Масштаб не задан") has nothing to edit.
        QCOMPARE(b.editor.EditScaleClick(0), std::nullopt);
        // The count is still 1, so the click on item 0 opened no dialog at all.
        QCOMPARE(b.script.shown(), 1);
        b.VerifyDone();
    }

    // "Изменить масштаб" then OK without a change stores exactly what was stored.
    void okOnAnUnchangedDialogKeepsThePixelSize_data()
    {
        // The column is a float so that each row holds exactly a value the program can store; a
        // double such as 0.0003125 written out in full could differ from it in the last digits.
        QTest::addColumn<float>("pixelSize");
        QTest::addColumn<QString>("shown");
        // This is 0.5 / 1600. Four decimals would show 0,0003, and pressing OK would then store a
        // different scale.
        QTest::newRow("0.5 мм over 1600 pixels") << 0.0003125f << QStringLiteral("0,0003125");
        // Four decimals would show 0,0000, which the dialog would turn down as not positive when
        // OK is pressed.
        QTest::newRow("below four decimals") << 0.00002f << QStringLiteral("0,00002");
        // Eight digits are enough here to read back the same float as 1.0f / 3.0f.
        QTest::newRow("a third") << 1.0f / 3.0f << QStringLiteral("0,33333334");
    }
    void okOnAnUnchangedDialogKeepsThePixelSize()
    {
        QFETCH(float, pixelSize);
        QFETCH(QString, shown);
        ScalesBench b;
        b.Fill(1);
        b.table.Scales[0].PixelSize = double(pixelSize);
        b.table.Scales[0].Unit = LengthUnit::Millimetre;
        QString openedWith;
        // The step only looks at the text, so the accept that follows sends the opening text back
        // through parsing unchanged.
        b.script.accept([&](TMstDialog &d) { openedWith = DialogControl<QLineEdit>(&d, "EditMst")->text(); });
        QCOMPARE(b.editor.EditScaleClick(1), std::optional<int>(1));
        QCOMPARE(openedWith, shown);
        QCOMPARE(b.table.Scales[0].PixelSize, double(pixelSize));
        QCOMPARE(b.Stored().Scales[0].PixelSize, double(pixelSize));
        b.VerifyDone();
    }

    void removing_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("item");
        // The item to select afterwards is the one before the removed item. Removing item 3
        // selects 2, and removing item 1 selects 0, the entry for no scale.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("third of five") << 5 << 3 << 2
                                       << QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s4"),
                                                      QStringLiteral("s5")};
        QTest::newRow("first of two") << 2 << 1 << 0 << QStringList{QStringLiteral("s2")};
        QTest::newRow("last of two") << 2 << 2 << 1 << QStringList{QStringLiteral("s1")};
        QTest::newRow("the only one") << 1 << 1 << 0 << QStringList{};
    }
    void removing()
    {
        QFETCH(int, count);
        QFETCH(int, item);
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        ScalesBench b;
        b.Fill(count);
        // The first round answers no. Since Fill wrote no file, its absence shows that a refusal
        // neither changes the table nor saves it.
        b.prompter.expectQuestion(QStringLiteral("Удалить выбранный масштаб?"), QStringLiteral("Удаление масштаба"), false);
        QCOMPARE(b.editor.RemScaleClick(item), std::nullopt);
        QCOMPARE(b.table.Count, count);
        QVERIFY(!QFileInfo::exists(b.path));

        b.prompter.expectQuestion(QStringLiteral("Удалить выбранный масштаб?"), QStringLiteral("Удаление масштаба"), true);
        QCOMPARE(b.editor.RemScaleClick(item), std::optional<int>(selected));
        QCOMPARE(b.Names(), left);
        const MagnificationScaleTable stored = b.Stored();
        QCOMPARE(stored.Count, count - 1);
        // The file holds the item that was selected when it was written, not the one selected
        // afterwards: for "third of five" it stores 3 while the click returns 2.
        QCOMPARE(stored.SelectedIndex, item);
        b.VerifyDone();
    }

    void nothingToRemoveWithoutASelectedScale()
    {
        ScalesBench b;
        b.Fill(2);
        // With two scales the valid items are 1 and 2. Both 0 and 3 must be turned away before the
        // question, as none is scripted here.
        QCOMPARE(b.editor.RemScaleClick(0), std::nullopt);
        QCOMPARE(b.editor.RemScaleClick(3), std::nullopt);
        QCOMPARE(b.table.Count, 2);
        b.VerifyDone();
    }

    void theTableHoldsAtMost100Scales()
    {
        ScalesBench b;
        b.Fill(99);
        // The 100th scale is the last that fits: 99 are there already, and this add returns item
        // 100.
        b.script.accept(FillScale(QStringLiteral("сотый"), QStringLiteral("1"), 3));
        QCOMPARE(b.editor.AddScaleClick(0), std::optional<int>(100));
        QCOMPARE(b.table.Count, 100);
        QFile file(b.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();

        // The 101st is refused before the dialog opens, so the script's count stays at 1. The file
        // is compared byte for byte with the copy read above, to show that it was not altered.
        QCOMPARE(b.editor.AddScaleClick(100), std::nullopt);
        QCOMPARE(b.script.shown(), 1);
        QCOMPARE(b.table.Count, 100);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        b.VerifyDone();
    }

    void unusableNamesAndPixelSizesReopenTheDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pixelSize");
        QTest::addColumn<QString>("message");
        const QString longName = QStringLiteral("Имя масштаба не помещается");
        const QString badSize = QStringLiteral("Размер пикселя должен быть положительным");
        // The longest name that fits is 79 bytes, so 80 is the first length to be refused.
        QTest::newRow("80 bytes") << QString(80, QLatin1Char('a')) << QStringLiteral("1") << longName;
        // Length counts in CP1251 bytes, one for each Cyrillic letter. This name is one letter too
        // long, while 79 of the same letter are accepted at the end of the test.
        QTest::newRow("80 Cyrillic letters") << QString(80, QChar(0x0416)) << QStringLiteral("1") << longName;
        // This character cannot be written in CP1251, so the name is refused although it is short.
        QTest::newRow("no CP1251 form") << QStringLiteral("鋼") << QStringLiteral("1") << longName;
        QTest::newRow("no number") << QStringLiteral("x") << QStringLiteral("abc") << badSize;
        QTest::newRow("empty") << QStringLiteral("x") << QString() << badSize;
        // A readable number is not enough: zero parses but is not positive.
        QTest::newRow("zero") << QStringLiteral("x") << QStringLiteral("0,0") << badSize;
        QTest::newRow("negative") << QStringLiteral("x") << QStringLiteral("-0,5") << badSize;
    }
    void unusableNamesAndPixelSizesReopenTheDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, pixelSize);
        QFETCH(QString, message);
        ScalesBench b;
        b.Fill(1);
        QStringList reopenedWith;
        // The first step presses OK with the bad values and the second cancels the reopened
        // dialog. Reading the fields in the second shows that the user's input is still there to
        // be corrected.
        b.script.accept(FillScale(name, pixelSize, 3)).cancel([&](TMstDialog &d) {
            reopenedWith << DialogControl<QLineEdit>(&d, "EditName")->text() << DialogControl<QLineEdit>(&d, "EditMst")->text();
        });
        b.prompter.expectError(message, ErrorCaption);
        QCOMPARE(b.editor.AddScaleClick(1), std::nullopt);
        QCOMPARE(reopenedWith, (QStringList{name, pixelSize}));
        QCOMPARE(b.table.Count, 1);
        QVERIFY(!QFileInfo::exists(b.path));
        b.VerifyDone();

        // A name of exactly 79 bytes fits.
        b.script.accept(FillScale(QString(79, QChar(0x0416)), QStringLiteral("2"), 3));
        QCOMPARE(b.editor.AddScaleClick(1), std::optional<int>(2));
        QCOMPARE(b.Stored().Scales[1].Name, QString(79, QChar(0x0416)));
        b.VerifyDone();
    }

    void addingAfterTheReferenceUseOffersAnEditableName()
    {
        ScalesBench b;
        // Puts the dialog into the state left by its other use: a preset name in a disabled field.
        // The size and unit stay at the dialog's own "1" and "мкм", so the add succeeds without
        // typing anything.
        DialogControl<QLineEdit>(&b.dialog, "EditName")->setText(QStringLiteral("Масштаб эталона"));
        DialogControl<QLineEdit>(&b.dialog, "EditName")->setEnabled(false);
        QStringList seen;
        b.script.accept([&](TMstDialog &d) {
            seen << DialogControl<QLineEdit>(&d, "EditName")->text() << (DialogControl<QLineEdit>(&d, "EditName")->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        });
        QCOMPARE(b.editor.AddScaleClick(0), std::optional<int>(1));
        QCOMPARE(seen, (QStringList{QStringLiteral("Масштаб эталона"), QStringLiteral("enabled")}));
        b.VerifyDone();
    }

    void aFileThatCannotBeWrittenLeavesTheTableAsItWas()
    {
        ScalesBench b;
        b.Fill(2);
        // A second editor shares the bench's table, prompter and dialog but has a path in a folder
        // that does not exist, so every write fails. The bench's own editor stays idle in this
        // test.
        MagnificationScaleEditor editor(b.table, b.dir.path() + QStringLiteral("/no such folder/data.mst"), b.prompter,
                                        b.dialog);
        editor.SetShowDialog(b.script.show());
        b.script.accept(FillScale(QStringLiteral("x"), QStringLiteral("1"), 3));
        // The prompts come in the order of the clicks: the add fails with an error, then the
        // removal asks its question and fails in turn.
        b.prompter.expectError(QStringLiteral("data.mst"), ErrorCaption)
            .expectQuestion(QStringLiteral("Удалить выбранный масштаб?"), QStringLiteral("Удаление масштаба"), true)
            .expectError(QStringLiteral("data.mst"), ErrorCaption);
        QCOMPARE(editor.AddScaleClick(1), std::nullopt);
        QCOMPARE(editor.RemScaleClick(1), std::nullopt);
        // Both changes must be undone once the write has failed: the add leaves no third scale,
        // and "s1" is back in its place.
        QCOMPARE(b.Names(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
        b.VerifyDone();
    }

    void calibrationFromADrawnSegment()
    {
        CalibrationBench b;
        const QString path = b.Picture(QStringLiteral("object.bmp"), 800, 700);
        DialogControl<QLineEdit>(&b.mst, "EditMst")->setText(QStringLiteral("1"));
        // Unit 5 is "см". Setting it here, away from the default, shows that the length dialog
        // opens with the unit of the scale dialog.
        DialogControl<QComboBox>(&b.mst, "ComboRaz")->setCurrentIndex(5);
        b.prompter.expectOpenFile(path, QStringLiteral("Открыть изображение"));

        QSize pictureSize;
        QSize controlSize;
        QColor onTheLine;
        QColor pictureUnderTheLine;
        // Values are only collected inside the step and compared after RunCalibration, because a
        // failed check in the lambda would leave just the lambda and let the calibration go on.
        b.Drag([&](TKalibWin &w) {
            pictureSize = w.Picture().size();
            controlSize = DialogControl<QWidget>(&w, "Image")->size();
            w.ImageMouseDown(Qt::LeftButton, {100, 200});
            w.ImageMouseMove({250, 400});
            w.ImageMouseMove({400, 600});
            // The segment is painted over the picture while the button is held.
            onTheLine = DialogControl<QWidget>(&w, "Image")->grab().toImage().pixelColor(250, 400);
            // The point (250, 400) is the middle of the line from (100, 200) to (400, 600). The
            // control shows it in red while the picture keeps its own colour, so the line is never
            // drawn into the image itself.
            pictureUnderTheLine = w.Picture().pixelColor(250, 400);
            // The release point is not taken: the segment ends where the mouse last moved.
            w.ImageMouseUp({410, 610});
        });
        QStringList measured;
        b.measureScript.accept([&](TKalkMastDialog &k) {
            measured << DialogControl<QLabel>(&k, "ScrSz")->text() << DialogControl<QLineEdit>(&k, "FSz")->text() << DialogControl<QComboBox>(&k, "ComboRaz")->currentText();
            DialogControl<QLineEdit>(&k, "FSz")->setText(QStringLiteral("100"));
            DialogControl<QComboBox>(&k, "ComboRaz")->setCurrentIndex(3);
        });
        QVERIFY(b.mst.RunCalibration());
        QCOMPARE(pictureSize, QSize(800, 700));
        QCOMPARE(controlSize, QSize(800, 700));
        QCOMPARE(onTheLine, QColor(255, 0, 0));
        QCOMPARE(pictureUnderTheLine, QColor(30, 60, 90));
        // The segment spans 300 by 400 pixels, which is 500 long. Had the release point (410, 610)
        // counted, the text would be 514,0. The physical size starts out as the pixel length.
        QCOMPARE(measured, (QStringList{QStringLiteral("500,0"), QStringLiteral("500,0"), QStringLiteral("см")}));
        // 100 мкм over 500 pixels gives 0.2 мкм per pixel, and the unit chosen in the length
        // dialog replaces "см".
        QCOMPARE(DialogControl<QLineEdit>(&b.mst, "EditMst")->text(), QStringLiteral("0,2000"));
        QCOMPARE(DialogControl<QComboBox>(&b.mst, "ComboRaz")->currentText(), QStringLiteral("мкм"));
        QVERIFY(!b.window.Drawing());
        b.VerifyDone();
    }

    // 0.5 мм over a 1600-pixel segment is 0.0003125 мм per pixel, not 0.0003 (4 % off).
    void calibrationKeepsItsPrecision()
    {
        CalibrationBench b;
        const QString path = b.Picture(QStringLiteral("rule.bmp"), 1700, 20);
        b.prompter.expectOpenFile(path, QStringLiteral("Открыть изображение"));
        b.Drag([&](TKalibWin &w) { Segment(w, {50, 10}, {1650, 10}); });
        b.measureScript.accept([&](TKalkMastDialog &k) {
            DialogControl<QLineEdit>(&k, "FSz")->setText(QStringLiteral("0,5"));
            DialogControl<QComboBox>(&k, "ComboRaz")->setCurrentIndex(4);
        });
        QVERIFY(b.mst.RunCalibration());
        QCOMPARE(DialogControl<QLineEdit>(&b.mst, "EditMst")->text(), QStringLiteral("0,0003125"));
        // The comparison is exact on purpose, as QCOMPARE allows floats a small difference. The
        // text must read back as the very float that the division gives.
        QVERIFY(ParseNumber(DialogControl<QLineEdit>(&b.mst, "EditMst")->text()) == 0.5f / 1600.0f);
        QCOMPARE(DialogControl<QComboBox>(&b.mst, "ComboRaz")->currentText(), QStringLiteral("мм"));
        b.VerifyDone();
    }

    void drawingAgainAfterCancellingTheLengthDialog()
    {
        CalibrationBench b;
        const QString path = b.Picture(QStringLiteral("object.jpg"), 300, 200);
        b.prompter.expectOpenFile(path);
        QStringList lengths;
        int lengthDialogsAfterClick = -1;
        bool acceptedAfterCancel = true;
        b.Drag([&](TKalibWin &w) {
            // Moving without a pressed button draws nothing; a click without movement measures nothing.
            w.ImageMouseMove({50, 50});
            QVERIFY(!w.Drawing());
            w.ImageMouseDown(Qt::RightButton, {10, 10});
            w.ImageMouseUp({40, 50});
            // Noted before any real segment is drawn, so that 0 can only mean that the click
            // opened no length dialog.
            lengthDialogsAfterClick = b.measureScript.shown();
            // 30 by 40 pixels is 50 long. The first scripted answer cancels, and the window must
            // stay open for the next segment, 60 by 80, which is 100 long.
            Segment(w, {0, 0}, {30, 40});
            acceptedAfterCancel = w.result() == QDialog::Accepted;
            Segment(w, {0, 0}, {60, 80});
        });
        // Three openings for two segments: cancel for the first, then text that is not a number,
        // then a valid size. The third opening must show "сто" again, so the wrong text is kept
        // for correction.
        b.measureScript
            .cancel([&](TKalkMastDialog &k) { lengths << DialogControl<QLabel>(&k, "ScrSz")->text() << DialogControl<QLineEdit>(&k, "FSz")->text(); })
            .accept([&](TKalkMastDialog &k) {
                lengths << DialogControl<QLabel>(&k, "ScrSz")->text() << DialogControl<QLineEdit>(&k, "FSz")->text();
                DialogControl<QLineEdit>(&k, "FSz")->setText(QStringLiteral("сто"));
            })
            .accept([&](TKalkMastDialog &k) {
                lengths << DialogControl<QLineEdit>(&k, "FSz")->text();
                DialogControl<QLineEdit>(&k, "FSz")->setText(QStringLiteral("2,5"));
                DialogControl<QComboBox>(&k, "ComboRaz")->setCurrentIndex(4);
            });
        b.prompter.expectError(QStringLiteral("Физический размер"), ErrorCaption);
        QVERIFY(b.mst.RunCalibration());
        QCOMPARE(lengthDialogsAfterClick, 0);
        QVERIFY(!acceptedAfterCancel);
        QCOMPARE(lengths, (QStringList{QStringLiteral("50,0"), QStringLiteral("50,0"), QStringLiteral("100,0"),
                                       QStringLiteral("100,0"), QStringLiteral("сто")}));
        // 2.5 мм over 100 pixels is 0.025, shown with four decimals as 0,0250.
        QCOMPARE(DialogControl<QLineEdit>(&b.mst, "EditMst")->text(), QStringLiteral("0,0250"));
        QCOMPARE(DialogControl<QComboBox>(&b.mst, "ComboRaz")->currentText(), QStringLiteral("мм"));
        b.VerifyDone();
    }

    void nothingChangesWithoutACalibration()
    {
        CalibrationBench b;
        // The size and unit differ from what the dialog starts with, so a reset to the defaults
        // would be noticed as well as a new calibration.
        DialogControl<QLineEdit>(&b.mst, "EditMst")->setText(QStringLiteral("0,7"));
        DialogControl<QComboBox>(&b.mst, "ComboRaz")->setCurrentIndex(2);
        const QString broken = b.dir.path() + QStringLiteral("/broken.bmp");
        {
            // The inner block closes the file, and so flushes it, before the calibration tries to
            // read it.
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The two bytes are the signature of a BMP file with no header after them, so the
            // picture cannot be loaded.
            f.write("BM");
        }
        const QString gif = b.dir.path() + QStringLiteral("/picture.gif");
        const QString good = b.Picture(QStringLiteral("good.bmp"), 50, 50);
        // One answer for each of the four calls: no file chosen, a damaged file, a GIF path, and a
        // picture that opens. The errors must name the file that failed.
        b.prompter.expectOpenFile(QString())
            .expectOpenFile(broken)
            .expectError(QStringLiteral("«broken.bmp»"), ErrorCaption)
            .expectOpenFile(gif)
            .expectError(QStringLiteral("«picture.gif»"), ErrorCaption)
            .expectOpenFile(good);
        QVERIFY(!b.mst.RunCalibration());
        QVERIFY(!b.mst.RunCalibration());
        QVERIFY(!b.mst.RunCalibration());
        // The window closed without OK (its close box).
        b.Drag([](TKalibWin &w) { w.reject(); });
        QVERIFY(!b.mst.RunCalibration());
        // Only the good picture got as far as the window; the three earlier calls ended before it
        // was shown.
        QCOMPARE(b.windowScript.shown(), 1);
        QCOMPARE(DialogControl<QLineEdit>(&b.mst, "EditMst")->text(), QStringLiteral("0,7"));
        QCOMPARE(DialogControl<QComboBox>(&b.mst, "ComboRaz")->currentIndex(), 2);
        b.VerifyDone();
    }

    void theCalibrationWindowScrollsALargePicture()
    {
        CalibrationBench b;
        b.window.resize(400, 300);
        // The pixels are left unset because only the size matters here.
        b.window.SetPicture(QImage(2000, 1500, QImage::Format_RGB32));
        QCOMPARE(b.window.windowTitle(), QStringLiteral("Калибровка масштаба"));
        QCOMPARE(DialogControl<QScrollArea>(&b.window, "ScrollBox1")->widget(), DialogControl<QWidget>(&b.window, "Image"));
        QCOMPARE(DialogControl<QWidget>(&b.window, "Image")->size(), QSize(2000, 1500));
        QCOMPARE(DialogControl<QWidget>(&b.window, "Image")->objectName(), QStringLiteral("Image"));
        // Lengths are in picture pixels, whatever the window size.
        b.measureScript.cancel([](TKalkMastDialog &k) { QCOMPARE(DialogControl<QLabel>(&k, "ScrSz")->text(), QStringLiteral("1700,0")); });
        // The points lie far outside the 400 x 300 window, as they are coordinates of the
        // full-size image control. 1500 by 800 pixels is 1700 long.
        Segment(b.window, {200, 300}, {1700, 1100});
        b.VerifyDone();
    }

    // The keys draw the segment through the mouse's handlers: the same length as the drag
    // between the same points; Esc drops it, and a second Esc closes the window.
    void theKeysDrawTheSegmentTheMouseDraws()
    {
        CalibrationBench b;
        b.window.resize(400, 300);
        b.window.SetPicture(QImage(2000, 1500, QImage::Format_RGB32));
        QWidget *image = b.window.ImageControl();
        QCOMPARE(image->focusPolicy(), Qt::StrongFocus);
        QVERIFY(DialogControl<QPushButton>(&b.mst, "Button3")->toolTip().contains(QStringLiteral("Enter — измерить")));

        // Space starts a segment with both ends on the same point, and the arrows then move only
        // the end.
        QTest::keyClick(image, Qt::Key_Space);
        QVERIFY(b.window.Drawing());
        const QPoint start = b.window.StartPoint();
        QCOMPARE(b.window.EndPoint(), start);
        // An arrow with Shift moves 10 pixels and one without moves 1, so 50 and 3 presses shift
        // the end by (500, 3).
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(image, Qt::Key_Right, Qt::ShiftModifier);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(image, Qt::Key_Down);
        const QPoint end = start + QPoint(500, 3);
        QCOMPARE(b.window.EndPoint(), end);
        QString byKeys;
        b.measureScript.cancel([&](TKalkMastDialog &k) { byKeys = DialogControl<QLabel>(&k, "ScrSz")->text(); });
        QTest::keyClick(image, Qt::Key_Return);
        QVERIFY(!b.window.Drawing());
        // The exact length is about 500.009, which shows as 500,0 with one decimal.
        QCOMPARE(byKeys, QStringLiteral("500,0"));

        QString byMouse;
        b.measureScript.cancel([&](TKalkMastDialog &k) { byMouse = DialogControl<QLabel>(&k, "ScrSz")->text(); });
        Segment(b.window, start, end);
        QCOMPARE(byMouse, byKeys);

        // Esc drops a segment without asking for its length; the window stays.
        b.window.show();
        // Enter measures while a segment is being drawn, but starts a new one when none is. The
        // window was shown just before, so that the visibility checks below mean something.
        QTest::keyClick(image, Qt::Key_Return);
        QCOMPARE(b.window.StartPoint(), end); // where the last keyboard segment ended
        QTest::keyClick(image, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(image, Qt::Key_Escape);
        QVERIFY(!b.window.Drawing());
        QVERIFY(b.window.isVisible());
        // Still the two openings from above, one by keys and one by mouse: Esc asked for no
        // length.
        QCOMPARE(b.measureScript.shown(), 2);
        QTest::keyClick(image, Qt::Key_Escape);
        QVERIFY(!b.window.isVisible());
        QCOMPARE(b.window.result(), int(QDialog::Rejected));
        b.VerifyDone();
    }
};

// QTEST_MAIN creates the application object that the widgets need. The moc file has to be included
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MagnificationScalesTest)
#include "test_magnification_scales.moc"
