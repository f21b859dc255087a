// The field view shows JPEG fields decoded at the size they are drawn and the next field
// decoded ahead, while its geometry and measurements stay those of the picture's own size.
#include "main_form_driver.h"
#include "scripted_prompter.h"

#include "mainwindow/scaled_image_view.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

constexpr QSize FieldSize(1600, 1200);

// A standard with one grading scale of 1 µm per pixel (references of 1200 × 900, so
// that the reference fit is below one) and a magnification scale of 0.5 µm per pixel.
struct FieldFolder {
    QTemporaryDir dir;

    FieldFolder()
    {
        const FixtureScale grain{"Зерно", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2"}, QSize(1200, 900), {}};
        if (!WriteFixtureStandard(dir.path(), "Сталь", "Сталь", {grain}).isEmpty())
            qFatal("cannot write the standard");
        if (!WriteOneMagnificationScale(dir.path()).isEmpty())
            qFatal("cannot write the scales");
    }
    QString path() const { return dir.path(); }
    QString field(const QString &name) const { return dir.path() + "/Image/" + name; }
};

// The colour shown in the upper right quarter, away from the fixture's diagonal band.
QColor ShownColour(TMainForm &form)
{
    auto *view = FindControl<ScaledImageView>(&form, "Image");
    const QRect spot(view->width() * 3 / 4, view->height() / 4, 1, 1);
    return view->RenderArea(spot).pixelColor(0, 0);
}

bool Near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 10 && qAbs(a.green() - b.green()) <= 10 && qAbs(a.blue() - b.blue()) <= 10;
}

// Everything decoded ahead is in and swapped in where it is due.
void Settle(TMainForm &form)
{
    QCoreApplication::processEvents();
    form.FieldPictures().WaitForIdle();
    QCoreApplication::processEvents();
}

struct Drawn {
    QSize view;
    QSize fieldSize;
    double micronsPerPixel = 0;
    QString measured;
    bool operator==(const Drawn &o) const
    {
        return view == o.view && fieldSize == o.fieldSize && micronsPerPixel == o.micronsPerPixel && measured == o.measured;
    }
};

} // namespace

class TestFieldViewPictures : public QObject {
    Q_OBJECT

private slots:
    // The same picture as a JPEG (decoded reduced when drawn small) and as a BMP (always
    // whole): at every zoom, with and without a magnification scale, the view has the
    // same size and a line measures the same.
    void geometryAndMeasurementsAtEveryZoom_data()
    {
        QTest::addColumn<int>("magnification");
        QTest::addColumn<int>("zoom");
        for (int magnification : {0, 1})
            for (int zoom = 0; zoom <= 6; ++zoom)
                QTest::addRow("%s, zoom item %d", magnification ? "x100" : "no scale", zoom) << magnification << zoom;
    }

    void geometryAndMeasurementsAtEveryZoom()
    {
        QFETCH(int, magnification);
        QFETCH(int, zoom);
        FieldFolder w;
        const QString jpeg = w.field("field.jpg");
        const QString bmp = w.field("field.bmp");
        QDir().mkpath(w.path() + "/Image");
        QCOMPARE(WriteFixturePicture(jpeg, FieldSize, QColor(90, 140, 200)), QString());
        QCOMPARE(WriteFixturePicture(bmp, FieldSize, QColor(90, 140, 200)), QString());

        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        ChooseListItem(form.get(), "MastList", magnification);
        ChooseListItem(form.get(), "ComboDiop", zoom);
        prompter.expectOpenFiles({jpeg, bmp});
        ClickControl(form.get(), "AddButton");

        auto drawnRow = [&](int row) {
            ChooseGridRow(form.get(), "ListIm", row);
            Settle(*form);
            Drawn drawn;
            drawn.view = FindControl<QWidget>(form.get(), "Image")->size();
            drawn.fieldSize = form->FieldSize();
            drawn.micronsPerPixel = form->FieldMicronsPerPixel();
            ClickControl(form.get(), "ToolButtonLine");
            prompter.expectPlain({}, QStringLiteral("Результат"));
            form->ImageMouseDown(Qt::LeftButton, {}, QPoint(10, 10));
            form->ImageMouseMove({}, QPoint(47, 61));
            form->ImageMouseUp(Qt::LeftButton, {}, QPoint(47, 61));
            drawn.measured = prompter.calls().back().text;
            ClickControl(form.get(), "ToolButtonPointer");
            return drawn;
        };
        const Drawn fromJpeg = drawnRow(0);
        const QSize held = form->FieldBitmap().size();
        const Drawn fromBmp = drawnRow(1);
        QVERIFY2(fromJpeg == fromBmp, qPrintable(QStringLiteral("%1x%2 %3 / %4x%5 %6")
                                                     .arg(fromJpeg.view.width()).arg(fromJpeg.view.height()).arg(fromJpeg.measured)
                                                     .arg(fromBmp.view.width()).arg(fromBmp.view.height()).arg(fromBmp.measured)));
        QCOMPARE(fromJpeg.fieldSize, FieldSize);
        QVERIFY(fromJpeg.measured.startsWith(QStringLiteral("Измеренная длина")));
        // Drawn at half its size or less, the JPEG was held reduced, at the drawn size.
        const QSize pointerView = FindControl<QWidget>(form.get(), "Image")->size();
        if (pointerView.width() * 2 <= FieldSize.width())
            QVERIFY2(held.width() < FieldSize.width(), qPrintable(QString::number(held.width())));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // The next field decoded ahead is shown from memory, but never once its file has
    // been replaced; a field closed in between does not leave its picture behind.
    void nextFieldNeverStale()
    {
        FieldFolder w;
        const QStringList fields = WriteFieldPictures(w.path(), 3, FieldSize);
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        ChooseListItem(form.get(), "ComboDiop", 0);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        Settle(*form);
        QVERIFY(form->FieldPictures().Holds(fields[1]));

        // Moving on shows the picture decoded ahead: nothing is decoded for it.
        const int decodes = form->FieldPictures().DecodeCount();
        ChooseGridRow(form.get(), "ListIm", 1);
        QCOMPARE(form->FieldPictures().DecodeCount(), decodes);
        QVERIFY(Near(ShownColour(*form), QColor::fromHsv(40, 90, 200)));
        Settle(*form);

        // The file of the field ahead (row 3) is replaced by another picture.
        QVERIFY(form->FieldPictures().Holds(fields[2]));
        QCOMPARE(WriteFixturePicture(fields[2], FieldSize, QColor(250, 250, 250)), QString());
        QFile file(fields[2]);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(10),
                                 QFileDevice::FileModificationTime));
        file.close();
        ChooseGridRow(form.get(), "ListIm", 2);
        QVERIFY(Near(ShownColour(*form), QColor(250, 250, 250)));

        // Row 2 closed: row 1 becomes current, and row 2 (the former row 3) shows its own
        // picture.
        ChooseGridRow(form.get(), "ListIm", 1);
        ClickControl(form.get(), "RemButton");
        Settle(*form);
        QVERIFY(!form->FieldPictures().Holds(fields[1]));
        ChooseGridRow(form.get(), "ListIm", 1);
        QVERIFY(Near(ShownColour(*form), QColor(250, 250, 250)));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    // Zooming in past the reduction shows the reduced picture enlarged at once, then the
    // sharper one decoded in the background.
    void zoomInSwapsInSharperPicture()
    {
        FieldFolder w;
        const QStringList fields = WriteFieldPictures(w.path(), 1, FieldSize);
        ScriptedPrompter prompter;
        auto form = StartMainForm(w.path(), prompter);
        ChooseListItem(form.get(), "ComboDiop", 0);
        prompter.expectOpenFiles(fields);
        ClickControl(form.get(), "AddButton");
        Settle(*form);
        const QSize small = form->FieldBitmap().size();
        QCOMPARE(small, QSize(200, 150));

        ChooseListItem(form.get(), "ComboDiop", 3);
        QCOMPARE(FindControl<QWidget>(form.get(), "Image")->size(), FieldSize);
        Settle(*form);
        QCOMPARE(form->FieldBitmap().size(), FieldSize);
        QCOMPARE(FindControl<ScaledImageView>(form.get(), "Image")->Picture().size(), FieldSize);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }
};

QTEST_MAIN(TestFieldViewPictures)
#include "test_field_view_pictures.moc"
