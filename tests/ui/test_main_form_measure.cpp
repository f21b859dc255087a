// The measuring tools and the scale bar of the main window: the line tool's layout,
// panning, line measurement through the window's mouse handlers, and the scale-bar menu
// with its settings file, on a real working folder.
#include "dialog_script.h"
#include "main_form_driver.h"
#include "scripted_prompter.h"

#include "dialogs/set_scale_form.h"
#include "mainwindow/scaled_image_view.h"
#include "measure/scale_bar_painter.h"
#include "measure/scale_bar_settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace gradix;

namespace {

// The colour the mark line and the end cross are expected to have, compared pixel by pixel with
// rendered views.
const QColor Red(255, 0, 0);

// A scripted prompter that also looks at the window when the measurement is shown.
class WatchingPrompter : public ScriptedPrompter {
public:
    // May stay empty. It is tested before the call, because calling an empty std::function throws.
    std::function<void()> onPlain;
    // Runs the hook first and then hands over to the scripted base, so the hook sees the window
    // while the handler that opened the box is still waiting for plain() to return.
    void plain(const QString &text, const QString &caption) override
    {
        if (onPlain)
            onPlain();
        ScriptedPrompter::plain(text, caption);
    }
};

// A working folder with a standard whose grading scale has references of 1 мкм per pixel,
// a magnification scale "x100" of 0.5 мкм per pixel (not selected) and field pictures.
struct MeasureFolder {
    // Deletes the folder from disk when the struct goes out of scope. The tests declare it before
    // the window, so the window is destroyed first and does not lose its files while still alive.
    QTemporaryDir dir;
    QStringList fields;

    // Builds the folder in one go: standard, magnification scale, then field pictures. The first
    // two writers return an error text that is empty on success, and a failure there ends the
    // whole program through qFatal, so no test runs on half a folder.
    explicit MeasureFolder(const QSize &fieldSize = QSize(400, 300), int fieldCount = 1)
    {
        const FixtureScale grain{"Зерно", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2"}, QSize(64, 48), {}};
        if (!WriteFixtureStandard(dir.path(), "Сталь", "Сталь", {grain}).isEmpty())
            qFatal("cannot write the standard");
        if (!WriteOneMagnificationScale(dir.path()).isEmpty())
            qFatal("cannot write the scales");
        fields = WriteFieldPictures(dir.path(), fieldCount, fieldSize);
    }
    QString path() const { return dir.path(); }
    // The scale-bar settings file. The constructor does not write it, so its absence after an
    // action shows that the window stored nothing.
    QString GridFile() const { return dir.path() + "/Config/Grid.data"; }
};

ScaledImageView *FieldImageView(TMainForm &form)
{
    return FindControl<ScaledImageView>(&form, "Image");
}

// Renders the whole view, including what is scrolled out of sight, with the mark line and the
// scale bar on top. Two results can be compared with QCOMPARE as long as the view kept its size in
// between.
QImage Shown(TMainForm &form)
{
    ScaledImageView *view = FieldImageView(form);
    return view->RenderArea(view->rect());
}

// Replaces the current reference picture by one that fits its panel at exactly one half.
void MakeReferenceFitOneHalf(TMainForm &form)
{
    // The picture is made twice as large as the panel less 6 pixels on both axes, so width and
    // height give the same ratio. A panel of 406 × 306 gets a picture of 800 × 600, and 400 / 800
    // = 0.5.
    const QSize panel = FindControl<QScrollArea>(&form, "ReferencePanel")->size();
    const QString path = form.Space().Standard().GetImagePath();
    // Overwrites the standard's own reference file, so the file has to be shown again before the
    // new fit counts. A failing QCOMPARE here returns from this helper but not from the test that
    // called it.
    QCOMPARE(WriteFixturePicture(path, QSize(2 * (panel.width() - 6), 2 * (panel.height() - 6)), Qt::darkGreen),
             QString());
    form.ShowReferenceFile(path);
    QCOMPARE(form.ReferenceFit(), 0.5f);
}

// Calls the window's handlers directly with positions in the field view's own coordinates, passing
// through the midpoint as a real drag would. With the line tool the release opens the result box,
// so the expected text must be queued before calling this.
void Drag(TMainForm &form, QPoint from, QPoint to)
{
    form.ImageMouseDown(Qt::LeftButton, {}, from);
    form.ImageMouseMove({}, (from + to) / 2);
    form.ImageMouseMove({}, to);
    form.ImageMouseUp(Qt::LeftButton, {}, to);
}

QAction *MenuItem(TMainForm &form, const char *name)
{
    return FindControl<QAction>(&form, name);
}

} // namespace

// Every test builds its own folder, prompter and window, so no state passes from one to the next
// and their order does not matter. Answers and expected boxes are queued in the prompter before
// the step that opens them; problems() is read afterwards to see whether the script was kept. The
// prompter and any dialog script are declared before the window because the window uses them for
// as long as it lives.
class MainFormMeasureTest : public QObject {
    Q_OBJECT
private slots:
    void lineToolTakesTheWholeWindow()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        // Item 0 of this list means no magnification scale; item 1 is the folder's scale of 0.5
        // мкм per pixel.
        ChooseListItem(form.get(), "MastList", 1);
        QWidget *client = form->centralWidget();
        QWidget *panel = FindControl<QWidget>(form.get(), "ImagePanel");
        QScrollArea *scroll = FindControl<QScrollArea>(form.get(), "ScrollImage");
        QTabWidget *pages = FindControl<QTabWidget>(form.get(), "AnalizMode");
        QWidget *image = FieldImageView(*form);
        QToolButton *pointer = FindControl<QToolButton>(form.get(), "ToolButtonPointer");
        QToolButton *line = FindControl<QToolButton>(form.get(), "ToolButtonLine");
        QVERIFY(pointer->isChecked());
        QCOMPARE(form->Tool(), ToolMode::Pointer);
        // The fit depends on how large the panel turned out on this screen, so the expected sizes
        // are computed from it instead of being fixed numbers.
        const float fit = form->ReferenceFit();
        // Matched to the references: 0.5 мкм against 1 мкм per pixel.
        const QSize matched(int(400 * 0.5L * fit), int(300 * 0.5L * fit));
        // With a fit of 0.5, for example, the 400 × 300 field would be shown at 100 × 75. The
        // conversion to int drops any fraction, and the view has to round the same way.
        QCOMPARE(image->size(), matched);
        // Kept to check that going back to the pointer restores exactly this layout.
        const QSize pointerScroll = scroll->size();

        ClickControl(form.get(), "ToolButtonLine");
        QCOMPARE(form->Tool(), ToolMode::Line);
        QVERIFY(line->isChecked());
        QVERIFY(!pointer->isChecked());
        QVERIFY(pages->isHidden());
        QCOMPARE(panel->geometry(), QRect(0, 0, client->width(), client->height()));
        QCOMPARE(scroll->width(), client->width());
        // The scroll area may lose up to 4 pixels of height to the new layout, but no more.
        QVERIFY(scroll->height() >= pointerScroll.height() - 4);
        // Not rescaled to the references: the zoom and the fit alone.
        QCOMPARE(image->size(), QSize(int(400 * fit), int(300 * fit)));

        ClickControl(form.get(), "ToolButtonPointer");
        QCOMPARE(form->Tool(), ToolMode::Pointer);
        QVERIFY(pointer->isChecked());
        QVERIFY(!pages->isHidden());
        // Integer division: a client width of 1001 gives 500 - 1 = 499.
        QCOMPARE(panel->width(), client->width() / 2 - 1);
        QCOMPARE(scroll->size(), pointerScroll);
        // The field and the reference get equal areas again, which a comparison side by side
        // relies on.
        QCOMPARE(scroll->size(), FindControl<QScrollArea>(form.get(), "ReferencePanel")->size());
        QCOMPARE(image->size(), matched);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // The column names here must match the QFETCH names in measuringALine, and the item numbers
    // are positions in the two combo boxes: zoom item 2 is x(1/2), 3 is x(1/1) and 6 is x(2/1).
    void measuringALine_data()
    {
        QTest::addColumn<int>("magnificationItem");
        QTest::addColumn<int>("zoomItem");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("text");
        // The number is right-aligned in five places with one decimal, hence two spaces before
        // 50.0, one before 100.0 and three before 0.0.
        const QString pixels = QStringLiteral("Измеренная длина  50.0 пикс");
        // The drag is 30 across and 40 down, so its length is √(900 + 1600) = 50. Without a scale
        // the length is counted in view pixels, which is why the zoom does not change the text in
        // these rows.
        QTest::newRow("no scale, x(1/2)") << 0 << 2 << QPoint(10, 10) << QPoint(40, 50) << pixels;
        QTest::newRow("no scale, x(1/1)") << 0 << 3 << QPoint(10, 10) << QPoint(40, 50) << pixels;
        // The same segment drawn from its lower right end: the direction must not change the
        // length or its sign.
        QTest::newRow("no scale, x(2/1)") << 0 << 6 << QPoint(40, 50) << QPoint(10, 10) << pixels;
        // 100 × 1.0 × (0.5 / 1.0) / (2 × 0.5)
        QTest::newRow("0.5 мкм against 1.0 мкм, x(2/1), fit 0.5")
            << 1 << 6 << QPoint(10, 10) << QPoint(70, 90) << QStringLiteral("Измеренная длина  50.0 мкм");
        // Pressing and releasing on one point is still a measurement and reports zero instead of
        // being ignored.
        QTest::newRow("a click, no scale") << 0 << 3 << QPoint(30, 30) << QPoint(30, 30)
                                           << QStringLiteral("Измеренная длина   0.0 пикс");
        QTest::newRow("a click, with a scale") << 1 << 6 << QPoint(30, 30) << QPoint(30, 30)
                                               << QStringLiteral("Измеренная длина   0.0 мкм");
    }
    void measuringALine()
    {
        QFETCH(int, magnificationItem);
        QFETCH(int, zoomItem);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, text);
        MeasureFolder w;
        WatchingPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        // Fixes the fit before a scale and a zoom are chosen, because a length in real units is
        // divided by it and the expected texts assume 0.5.
        MakeReferenceFitOneHalf(*form);
        ChooseListItem(form.get(), "MastList", magnificationItem);
        ChooseListItem(form.get(), "ComboDiop", zoomItem);
        // Checked again here, since a failed check inside the helper would not stop this test, and
        // choosing a scale or a zoom must leave the fit alone.
        QCOMPARE(form->ReferenceFit(), 0.5f);
        ClickControl(form.get(), "ToolButtonLine");
        ScaledImageView *view = FieldImageView(*form);
        // Taken after the line tool is chosen, because the tool itself changes the size of the
        // view.
        const QImage before = Shown(*form);
        // A deep copy: if the line were painted into the field's own picture, this one would keep
        // the old pixels and the comparison at the end would show it.
        const QImage field = form->FieldBitmap().copy();
        // The coordinate sums in the rows are even, so this point lies exactly on the segment:
        // (10, 10) to (40, 50) gives (25, 30). Its colour can therefore stand for the line.
        const QPoint middle = (from + to) / 2;

        // The line follows the mouse while the button is held.
        form->ImageMouseDown(Qt::LeftButton, {}, from);
        form->ImageMouseMove({}, middle);
        QCOMPARE(view->MarkLine(), std::optional<QLine>(QLine(from, middle)));
        form->ImageMouseMove({}, to);
        QCOMPARE(view->MarkLine(), std::optional<QLine>(QLine(from, to)));

        QColor onTheLine;
        std::optional<QLine> whileShown;
        // The hook just records what it sees. A QCOMPARE in here would return from the lambda and
        // let the test run on, so the values are checked after the release.
        prompter.onPlain = [&] {
            whileShown = view->MarkLine();
            onTheLine = Shown(*form).pixelColor(middle);
        };
        prompter.expectPlain(text, QStringLiteral("Результат"));
        form->ImageMouseUp(Qt::LeftButton, {}, to);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QCOMPARE(prompter.calls().back().text, text);
        QCOMPARE(prompter.calls().back().kind, ScriptedPrompter::Kind::Plain);
        // The line has to stay on screen while the user reads the result, and be removed after
        // that.
        QCOMPARE(whileShown, std::optional<QLine>(QLine(from, to)));
        if (from != to)
            QCOMPARE(onTheLine, Red); // a click draws no line to see
        // Gone once the box is closed, and the picture was never touched.
        QVERIFY(!view->MarkLine());
        QCOMPARE(Shown(*form), before);
        QCOMPARE(form->FieldBitmap(), field);
        form->close();
    }

    // A move and a release can reach the view when the press happened elsewhere. Without a start
    // point there must be no line and no result box, so no box is queued here.
    void aReleaseWithoutAPressMeasuresNothing()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        ClickControl(form.get(), "ToolButtonLine");
        form->ImageMouseMove({}, {50, 50});
        form->ImageMouseUp(Qt::LeftButton, {}, {50, 50});
        QVERIFY(!FieldImageView(*form)->MarkLine());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void draggingPansBothViews()
    {
        MeasureFolder w(QSize(3000, 2000));
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        QScrollArea *scroll = FindControl<QScrollArea>(form.get(), "ScrollImage");
        QScrollBar *h = scroll->horizontalScrollBar();
        QScrollBar *v = scroll->verticalScrollBar();
        const int x0 = h->value();
        const int y0 = v->value();
        // The drags below end 50 pixels left of and 80 pixels above the starting scroll position.
        // Without this room the scroll bars would stop at zero and the sums would not hold.
        QVERIFY(x0 > 200 && y0 > 200); // a field larger than the view, scrolled to its middle

        // The start stays where it was pressed: the point under the cursor follows it.
        form->ImageMouseDown(Qt::LeftButton, {}, {1500, 1000});
        form->ImageMouseMove({}, {1450, 980});
        // The content follows the mouse, so the scroll value moves the other way: 1500 - 1450 = 50
        // to the right and 1000 - 980 = 20 down.
        QCOMPARE(h->value(), x0 + 50);
        QCOMPARE(v->value(), y0 + 20);
        form->ImageMouseMove({}, {1600, 1100});
        // Positions are relative to the view, which has itself moved, so the distance from the
        // press point is added to the current scroll value and not to the one at the press: 1500 -
        // 1600 = -100 on top of x0 + 50.
        QCOMPARE(h->value(), x0 + 50 - 100);
        QCOMPARE(v->value(), y0 + 20 - 100);
        form->ImageMouseUp(Qt::LeftButton, {}, {1600, 1100});
        form->ImageMouseMove({}, {1000, 1000});
        // The move after the release changes nothing: the value is still x0 + 50 - 100.
        QCOMPARE(h->value(), x0 - 50);

        // The reference view pans the same way. At x(2/1) the field itself is too large
        // and is drawn at its own size.
        FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(1);
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        ChooseListItem(form.get(), "ComboDiop", 6);
        QScrollArea *reference = FindControl<QScrollArea>(form.get(), "ReferencePanel");
        QScrollBar *rh = reference->horizontalScrollBar();
        const int r0 = rh->value();
        // The reference has to be wider than its panel at this zoom, otherwise there is nothing to
        // pan and the next checks would prove nothing.
        QVERIFY(rh->maximum() > 0);
        form->sImageMouseDown(Qt::LeftButton, {}, {100, 100});
        form->sImageMouseMove({}, {90, 100});
        QCOMPARE(rh->value(), r0 + 10);
        form->sImageMouseUp(Qt::LeftButton, {}, {90, 100});
        form->sImageMouseMove({}, {0, 100});
        QCOMPARE(rh->value(), r0 + 10);
        ChooseListItem(form.get(), "ComboDiop", 3);

        // With the line tool a drag measures instead of panning.
        ClickControl(form.get(), "ToolButtonLine");
        // Read again after the tool is chosen, since the wider layout can change the scroll
        // position.
        const int x1 = h->value();
        prompter.expectPlain(QStringLiteral("Измеренная длина 100.0 пикс"), QStringLiteral("Результат"));
        Drag(*form, {500, 500}, {600, 500});
        QCOMPARE(h->value(), x1);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void scaleBarDefaultsWithoutASettingsFile()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        QVERIFY(MenuItem(*form, "pm1")->isChecked());
        QVERIFY(!MenuItem(*form, "pm2")->isChecked());
        QVERIFY(!MenuItem(*form, "pm3")->isChecked());
        QVERIFY(!form->Space().ScaleBarVisible());
        const QImage plain = Shown(*form);
        // Without a magnification scale the field is not matched to the references: at x(1/1) one
        // view pixel is one field pixel.
        QCOMPARE(plain.size(), QSize(400, 300));

        ClickControl(form.get(), "ToolButton3");
        QVERIFY(form->Space().ScaleBarVisible());
        QVERIFY(FindControl<QToolButton>(form.get(), "ToolButton3")->isChecked());
        // A 100 мкм segment in black, labelled as in the report: one division of 100
        // field pixels at x(1/1) without a magnification scale.
        QImage expected = plain;
        DrawScaleBar(1, 100.0f, 1.0f, Qt::black, expected, QStringLiteral("100"), QStringLiteral("мкм"));
        const QImage shown = Shown(*form);
        QCOMPARE(shown, expected);
        // Two fixed points near the lower left corner, one on the bar and one on its white ground.
        // They would catch DrawScaleBar painting nothing, when the expected and the shown picture
        // would still agree.
        QCOMPARE(shown.pixelColor(60, 300 - 15), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(13, 300 - 12), QColor(Qt::white));
        // Showing it changes no setting: nothing is written.
        QVERIFY(!QFile::exists(w.GridFile()));

        ClickControl(form.get(), "ToolButton3");
        QVERIFY(!form->Space().ScaleBarVisible());
        QCOMPARE(Shown(*form), plain);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
        // Closing the window does not write the file either when no setting was changed.
        QVERIFY(!QFile::exists(w.GridFile()));
    }

    void scaleBarMenuChangesAreStoredAndRead()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        DialogScript<TSetScaleForm> setScale;
        auto form = StartMainForm(w.path(), prompter);
        TMainForm::DialogShows shows;
        shows.SetScale = setScale.show();
        form->SetDialogShows(shows);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        ClickControl(form.get(), "ToolButton3");

        MenuItem(*form, "pm3")->trigger();
        QVERIFY(MenuItem(*form, "pm3")->isChecked());
        QVERIFY(!MenuItem(*form, "pm1")->isChecked());
        // The file is written as soon as the menu item is chosen, not on closing. It is 24 bytes
        // long and its first byte holds the kind of bar, here 3.
        QCOMPARE(QFileInfo(w.GridFile()).size(), qint64(24));
        QCOMPARE(ReadWholeFile(w.GridFile()).at(0), '\x03');
        // A grid every 100 view pixels through the centre (200, 150).
        QImage shown = Shown(*form);
        // The probes keep clear of the other lines: x = 200 + 100 is a vertical line and y = 150 -
        // 100 a horizontal one, while x = 250 falls midway between two.
        QCOMPARE(shown.pixelColor(300, 5), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(5, 50), QColor(Qt::black));
        QVERIFY(shown.pixelColor(250, 5) != QColor(Qt::black));

        const QColor chosen(0, 128, 255);
        prompter.expectColor(chosen);
        MenuItem(*form, "N5")->trigger();
        // The colour dialog starts from the colour in use, which is still the default.
        QCOMPARE(prompter.calls().back().initialColor, QColor(Qt::black));
        QCOMPARE(Shown(*form).pixelColor(300, 5), chosen);

        QString offered;
        // The lambda runs later, when triggering N6 shows the dialog. It notes the value on offer
        // before replacing it.
        setScale.accept([&](TSetScaleForm &d) {
            offered = d.EditMst()->text();
            d.EditMst()->setText(QStringLiteral("20"));
            d.ComboRaz()->setCurrentIndex(4);
        });
        MenuItem(*form, "N6")->trigger();
        QCOMPARE(offered, QStringLiteral("100,00"));
        shown = Shown(*form);
        // The grid now has a line every 20 pixels from the centre: 200 + 20 = 220 is on a line and
        // 210 is between two. Without a magnification scale one unit is drawn as one pixel, even
        // with millimetres chosen.
        QCOMPARE(shown.pixelColor(220, 5), chosen);
        QVERIFY(shown.pixelColor(210, 5) != chosen);

        // Read from disk into a fresh object, so this checks the file and not what the window
        // holds in memory.
        ScaleBarSettings stored;
        QVERIFY(stored.Load(w.GridFile()).ok());
        QCOMPARE(int(stored.Kind), 3);
        QCOMPARE(stored.DivisionValue, 20.0);
        QCOMPARE(stored.DivisionUnit, LengthUnit::Millimetre);
        QCOMPARE(stored.Color(), chosen);
        QVERIFY(setScale.done());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
        // The first window is destroyed before the second opens the same folder, so the second one
        // has to get its settings from the file.
        form.reset();

        ScriptedPrompter again;
        auto second = StartMainForm(w.path(), again);
        QVERIFY(MenuItem(*second, "pm3")->isChecked());
        QVERIFY(!MenuItem(*second, "pm2")->isChecked());
        QCOMPARE(int(second->Space().ScaleBar().Kind), 3);
        QCOMPARE(second->Space().ScaleBar().DivisionValue, 20.0);
        QCOMPARE(second->Space().ScaleBar().DivisionUnit, LengthUnit::Millimetre);
        QCOMPARE(second->Space().ScaleBar().Color(), chosen);
        QVERIFY(!second->Space().ScaleBarVisible()); // never stored
        second->close();
    }

    void overlayOnALargeFieldInView()
    {
        MeasureFolder w(QSize(3000, 2000));
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        MenuItem(*form, "pm3")->trigger();
        ClickControl(form.get(), "ToolButton3");
        // Lets pending layout and paint events run before the view is measured.
        QCoreApplication::processEvents();
        ScaledImageView *view = FieldImageView(*form);
        QCOMPARE(view->size(), QSize(3000, 2000));
        // Grid lines at 1500 ± 100 i and 1000 ± 100 i, in the part in view.
        const QImage part = view->RenderArea(QRect(1400, 900, 300, 200));
        // The rendered part begins at (1400, 900), so its point (100, 50) is (1500, 950) in the
        // view. That is on the vertical line through the centre and halfway between two horizontal
        // ones.
        QCOMPARE(part.pixelColor(100, 50), QColor(Qt::black));  // x = 1500
        QCOMPARE(part.pixelColor(200, 50), QColor(Qt::black));  // x = 1600
        QCOMPARE(part.pixelColor(150, 100), QColor(Qt::black)); // y = 1000
        QVERIFY(part.pixelColor(150, 50) != QColor(Qt::black));
        // Between the lines the field's own pixel shows through unchanged, at 1400 + 150 and 900 +
        // 50.
        QCOMPARE(part.pixelColor(150, 50), form->FieldBitmap().pixelColor(1550, 950));
        // A grid line over the field view is not in the field's picture.
        QVERIFY(form->FieldBitmap().pixelColor(1500, 950) != QColor(Qt::black));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void aMissingFieldSwitchesTheScaleBarOff()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        // The second path names a file that does not exist. It still gets a row in the list, and
        // the failure shows when that row is chosen.
        prompter.expectOpenFiles({w.fields[0], w.path() + "/Image/нет.jpg"});
        ClickControl(form.get(), "AddButton");
        ClickControl(form.get(), "ToolButton3");
        QVERIFY(form->Space().ScaleBarVisible());
        ChooseGridRow(form.get(), "ListIm", 1);
        QVERIFY(form->PlaceholderShown());
        // Switching off has to reach three places: the flag in the working space, the pressed
        // state of the button, and the overlay in the view. If one lagged behind, a bar could lie
        // over the placeholder or the button could show the wrong state.
        QVERIFY(!form->Space().ScaleBarVisible());
        QVERIFY(!FindControl<QToolButton>(form.get(), "ToolButton3")->isChecked());
        QVERIFY(!FieldImageView(*form)->HasOverlay());
        form->close();
    }

    // The keys draw the line through the mouse's handlers: the same length as the drag
    // between the same points, at any zoom and with the fit to the window, while the
    // «Эталоны» page's own keys (Enter assigns, the arrows choose) wait.
    void keysDrawTheLineTheMouseDraws_data()
    {
        QTest::addColumn<int>("magnificationItem");
        QTest::addColumn<int>("zoomItem");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<QString>("text");
        // 50 view pixels: × 1.0 × (0.5 / 1.0) / (zoom × fit 0.5)
        QTest::newRow("0.5 мкм, x(1/2)") << 1 << 2 << false << QStringLiteral("Измеренная длина 100.0 мкм");
        // 50 × 0.5 / (2 × 0.5) = 25, against 50 × 0.5 / (0.5 × 0.5) = 100 in the row above: the
        // larger the zoom, the shorter the real length under the same 50 view pixels.
        QTest::newRow("0.5 мкм, x(2/1)") << 1 << 6 << false << QStringLiteral("Измеренная длина  25.0 мкм");
        QTest::newRow("no scale, x(2/1)") << 0 << 6 << false << QStringLiteral("Измеренная длина  50.0 пикс");
        // The zoom now depends on the window's size, so no text can be given in advance. The empty
        // string marks the row where the length by keys is compared with the mouse's alone.
        QTest::newRow("0.5 мкм, fitted to the window") << 1 << 3 << true << QString();
    }
    void keysDrawTheLineTheMouseDraws()
    {
        QFETCH(int, magnificationItem);
        QFETCH(int, zoomItem);
        QFETCH(bool, fitted);
        QFETCH(QString, text);
        MeasureFolder w(QSize(1600, 1200), 3);
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        // Makes the first of the three fields current, which the check at the end of the test
        // relies on.
        form->Space().ChooseField(0);
        MakeReferenceFitOneHalf(*form);
        ChooseListItem(form.get(), "MastList", magnificationItem);
        ChooseListItem(form.get(), "ComboDiop", zoomItem);
        if (fitted)
            FindControl<QAction>(form.get(), "FitToWindowAction")->trigger();
        // The page with its own keys is made current before the line tool hides it; otherwise its
        // keys could not interfere and the test would prove less.
        FindControl<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(1);
        const auto currentReference = [&form] {
            int scale = 0, image = 0;
            form->Space().Standard().GetCurrentIndices(scale, image);
            return image;
        };
        const int reference = currentReference();
        ClickControl(form.get(), "ToolButtonLine");
        ScaledImageView *view = FieldImageView(*form);
        // The view must accept keyboard focus, by Tab as well as by a click, for the keys to reach
        // it.
        QCOMPARE(view->focusPolicy(), Qt::StrongFocus);
        QVERIFY(FindControl<QToolButton>(form.get(), "ToolButtonLine")->toolTip().contains(QStringLiteral("Esc — отмена")));
        const QImage before = Shown(*form);

        // Enter starts at the middle of what is in view; a cross marks the end the keys move.
        QTest::keyClick(view, Qt::Key_Return);
        const QPoint start = view->visibleRegion().boundingRect().intersected(view->rect()).center();
        QCOMPARE(view->MarkLine(), std::optional<QLine>(QLine(start, start)));
        // The segment has no length yet, so a red pixel 5 to the right of its start can come from
        // the cross alone.
        QCOMPARE(Shown(*form).pixelColor(start + QPoint(5, 0)), Red);
        // An arrow with Shift moves the end by 10 pixels and without it by 1. Three long steps
        // right, one short step right and one back give 30; four long steps down give 40, so the
        // length is again 50.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Left);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        const QPoint end = start + QPoint(30, 40);
        QCOMPARE(view->MarkLine(), std::optional<QLine>(QLine(start, end)));
        prompter.expectPlain(text, QStringLiteral("Результат"));
        // The second Enter ends the segment and measures it, as releasing the mouse button does.
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QCOMPARE(prompter.calls().back().kind, ScriptedPrompter::Kind::Plain);
        const QString byKeys = prompter.calls().back().text;
        if (!text.isEmpty())
            QCOMPARE(byKeys, text);
        QVERIFY(!view->MarkLine());
        QCOMPARE(Shown(*form), before);

        // The text got by the keys becomes the one expected from the drag, so the two ways are
        // compared in the fitted row too.
        prompter.expectPlain(byKeys, QStringLiteral("Результат"));
        Drag(*form, start, end);
        QCOMPARE(prompter.calls().back().text, byKeys);

        // The hidden page's keys do nothing, also when no segment takes them.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_End, Qt::Key_3, Qt::Key_Delete})
            QTest::keyClick(view, key);
        // The page's keys did nothing meanwhile: no field graded, the same field and reference.
        QCOMPARE(form->Space().ValueTexts(), QStringList({"-", "-", "-"}));
        QCOMPARE(form->Space().CurrentField(), 0);
        QCOMPARE(currentReference(), reference);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void escLeavesNothingDrawn()
    {
        MeasureFolder w;
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        prompter.expectOpenFiles(w.fields);
        ClickControl(form.get(), "AddButton");
        ChooseListItem(form.get(), "MastList", 1);
        ClickControl(form.get(), "ToolButtonLine");
        ScaledImageView *view = FieldImageView(*form);
        const QImage before = Shown(*form);
        // Adding the field has already used the prompter, so the later checks compare with this
        // count and not with zero.
        const size_t calls = prompter.calls().size();
        // Space begins a segment just as Enter does.
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(view->MarkLine());
        QVERIFY(Shown(*form) != before);
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->MarkLine());
        QCOMPARE(Shown(*form), before);
        // Nothing was measured, and a release now finds no line to measure.
        form->ImageMouseUp(Qt::LeftButton, {}, {10, 10});
        // Esc also forgets the start point. If it merely hid the line, this release would open a
        // result box and the count would grow.
        QCOMPARE(prompter.calls().size(), calls);

        // A segment begun by the keys goes with its tool, and the keys draw no more.
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(view->MarkLine());
        // Changing the tool drops an unfinished segment without measuring it, and with the pointer
        // tool Enter no longer starts one.
        ClickControl(form.get(), "ToolButtonPointer");
        QVERIFY(!view->MarkLine());
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!view->MarkLine());
        QCOMPARE(prompter.calls().size(), calls);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }
};

int main(int argc, char **argv)
{
    // Values in edit fields and labels follow the system locale: a comma here.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    // Built after the variables are set, because Qt takes the system locale from the environment.
    // The check for "100,00" in the scale dialog depends on it, while the measured lengths keep
    // their decimal point.
    QApplication app(argc, argv);
    MainFormMeasureTest test;
    // The result is the number of failed tests, so the process ends with zero when they all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form_measure.moc"
