#include "mainwindow/main_form.h"
#include "mainwindow/reference_strip.h"
#include "measure/magnification_scales.h"
#include "project/grading.h"
#include "project/save_name.h"
#include "results/results_panel.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace gradix;

namespace {

const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, 3, 100, {"Б1", "Б2", "Б3"}, QSize(64, 48), {}};

std::unique_ptr<TMainForm> Start(const QString &folder, Prompter &prompter, const QStringList &arguments = {})
{
    auto form = std::make_unique<TMainForm>(folder, arguments, prompter);
    form->setWindowState(Qt::WindowNoState);
    form->resize(1039, 664);
    form->show();
    // The panels are laid out once the window has its size.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return form;
}

template <typename T> T *Find(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

QStringList Column(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return texts;
}

// What the operator does with the controls.
void Click(QWidget *form, const char *name)
{
    QAbstractButton *button = Find<QAbstractButton>(form, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}
void ChooseRow(QWidget *form, const char *grid, int row)
{
    Find<QTableWidget>(form, grid)->setCurrentCell(row, 1);
}
void ChooseItem(QWidget *form, const char *combo, int item)
{
    QComboBox *box = Find<QComboBox>(form, combo);
    box->setCurrentIndex(item);
    emit box->activated(item);
}

QStringList WriteFields(const QString &folder, int count, const QSize &size = QSize(320, 240))
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("%1/Image/field%2.jpg").arg(folder).arg(i + 1);
        if (!WriteFixturePicture(paths.last(), size, QColor::fromHsv(i * 40, 90, 200)).isEmpty())
            qFatal("cannot write a field picture");
    }
    return paths;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartInEmptyFolder()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        for (const char *folder : {"Data", "Stencil", "Config", "Image", "GWBase"})
            QVERIFY2(QFileInfo(dir.path() + "/" + folder).isDir(), folder);
        QCOMPARE(form->windowTitle(), QStringLiteral("KORVANE Vistarel Gradix 2.1"));
        QCOMPARE(form->minimumSize(), QSize(920, 570));
        QVERIFY(Find<QTableWidget>(form.get(), "SatdList")->isHidden());
        QVERIFY(Find<QTableWidget>(form.get(), "ScalList")->isHidden());
        QVERIFY(Find<QTableWidget>(form.get(), "ListIm")->isHidden());
        QVERIFY(!Find<QPushButton>(form.get(), "SetBall")->isEnabled());
        // Only "Добавить" under the standards and "Редактировать" under the scales stay enabled.
        QVERIFY(Find<QPushButton>(form.get(), "AddStdBut")->isEnabled());
        QVERIFY(Find<QPushButton>(form.get(), "EditScalBut")->isEnabled());
        for (const char *name : {"EditStdBut", "DelStdBut", "AddScalBut", "RemScalBut", "SetImageButton"})
            QVERIFY2(!Find<QPushButton>(form.get(), name)->isEnabled(), name);
        QVERIFY(!Find<QToolButton>(form.get(), "RemButton")->isEnabled());
        QVERIFY(!Find<QToolButton>(form.get(), "RemAllButton")->isEnabled());
        QComboBox *mastList = Find<QComboBox>(form.get(), "MastList");
        QCOMPARE(mastList->count(), 1);
        QCOMPARE(mastList->currentText(), QStringLiteral("Масштаб не задан"));
        QCOMPARE(Find<QComboBox>(form.get(), "ComboDiop")->currentText(), QStringLiteral("x(1/1)"));
        QCOMPARE(Find<QLabel>(form.get(), "ImInfo")->text(), QStringLiteral("Изображение"));
        QTabWidget *pages = Find<QTabWidget>(form.get(), "AnalizMode");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("Стандарты"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Эталоны"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Данные"));
        QCOMPARE(Find<QTableWidget>(form.get(), "ListIm")->horizontalHeaderItem(2)->text(), QStringLiteral("Значение"));
        QCOMPARE(Find<QTableWidget>(form.get(), "ScalList")->columnWidth(2), 70);

        // Every control can be found by a screen reader.
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QTableWidget *>(w))
                QVERIFY2(!w->accessibleName().isEmpty() || !w->isVisibleTo(form.get()),
                         qPrintable(w->objectName()));
        }

        // Nothing exists yet until exit writes the project and the scales, and no standard.
        QVERIFY(!QFile::exists(dir.path() + "/Data/data.gwb"));
        form->close();
        QCOMPARE(QFileInfo(dir.path() + "/Data/data.gwb").size(), qint64(562136));
        const QByteArray scales = ReadAll(dir.path() + "/Data/data.mst");
        QCOMPARE(scales.size(), 9608);
        QCOMPARE(scales.left(8), QByteArray(8, '\0')); // Count 0, SelectedIndex 0
        QVERIFY(QDir(dir.path() + "/Stencil").entryList(QDir::Files).isEmpty());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void layoutFollowsTheWindowWidth()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        form->resize(920 + form->width() - form->centralWidget()->width(), 600);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(form->centralWidget()->width(), 920);
        QCOMPARE(Find<QWidget>(form.get(), "ImagePanel")->width(), 459);
        QCOMPARE(Find<QWidget>(form.get(), "AnalizMode")->width(), 459);
        QCOMPARE(Find<QTableWidget>(form.get(), "ListIm")->columnWidth(1), 333);
        // The field view and the reference view have one size.
        QCOMPARE(Find<QScrollArea>(form.get(), "ScrollImage")->size(),
                 Find<QScrollArea>(form.get(), "ReferencePanel")->size());
        QCOMPARE(Find<QScrollArea>(form.get(), "ReferencePanel")->height(),
                 Find<QWidget>(form.get(), "ImageMode")->height() - 148);
        form->close();
    }

    void gradingTalliesTheFields()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList fields = WriteFields(dir.path(), 5);
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        QTableWidget *list = Find<QTableWidget>(form.get(), "ListIm");
        QCOMPARE(Column(Find<QTableWidget>(form.get(), "SatdList"), 1), QStringList{"Зерно"});
        QCOMPARE(form->ImageButtonCount(), 3);

        prompter.expectOpenFiles(fields, QStringLiteral("Открыть изображение"));
        Click(form.get(), "AddButton");
        QVERIFY(prompter.calls().back().filter.contains("*.jpg *.jpeg *.bmp"));
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(Column(list, 1), QStringList({"field1.jpg", "field2.jpg", "field3.jpg", "field4.jpg", "field5.jpg"}));
        QVERIFY(Find<QPushButton>(form.get(), "SetBall")->isEnabled());

        // 1, 1, 2, none, 3.
        Find<ReferenceStrip>(form.get(), "ScrollBut")->Button(0)->click();
        Click(form.get(), "SetBall");
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(form->Fields().Current(), 1);
        QCOMPARE(form->Fields().GetProjectStandardName(), QStringLiteral("Зерно")); // bound without a question
        Click(form.get(), "SetBall");
        ChooseItem(form.get(), "ImageList", 1);
        QVERIFY(Find<ReferenceStrip>(form.get(), "ScrollBut")->Button(1)->isChecked());
        Click(form.get(), "SetBall");
        QCOMPARE(list->currentRow(), 3);
        ChooseRow(form.get(), "ListIm", 4);
        QCOMPARE(form->Fields().Current(), 4);
        Find<ReferenceStrip>(form.get(), "ScrollBut")->Button(2)->click();
        QCOMPARE(Find<QComboBox>(form.get(), "ImageList")->currentText(), QStringLiteral("Б3"));
        Click(form.get(), "SetBall");
        QCOMPARE(list->currentRow(), 4); // the last row stays selected
        QCOMPARE(Column(list, 2), QStringList({"Б1", "Б1", "Б2", "-", "Б3"}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(form->Fields().GetValue(i, 0)), QList<int>({1, 1, 2, 0, 3})[i]);

        // Every assignment is already on disk: a crash now would lose nothing.
        FieldContainer kept;
        QVERIFY(kept.LoadFromFile(dir.path() + "/Data/data.gwb").ok());
        QCOMPARE(kept.Count(), 5);
        QCOMPARE(kept.GetProjectStandardName(), form->Standard().GetStandardName());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(kept.GetValue(i, 0)), QList<int>({1, 1, 2, 0, 3})[i]);

        // The results page is brought up to date as it comes into view.
        ResultsPanel *results = form->findChild<ResultsPanel *>();
        Find<QTabWidget>(form.get(), "AnalizMode")->setCurrentIndex(2);
        QVERIFY(!results->statTable()->isHidden());
        QTableWidget *stats = results->statTable();
        QCOMPARE(Column(stats, 0), QStringList({"Б1", "Б2", "Б3"}));
        QCOMPARE(Column(stats, 1), QStringList({"50,0", "25,0", "25,0"}));
        results->procent()->click();
        QCOMPARE(Column(stats, 1), QStringList({"2", "1", "1"}));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void standardChangeAsksFirst()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "A", "Первый", {kGrainScale}), QString());
        QCOMPARE(WriteFixtureStandard(dir.path(), "B", "Второй", {kGrainScale}), QString());
        const QStringList fields = WriteFields(dir.path(), 3);
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        QTableWidget *list = Find<QTableWidget>(form.get(), "ListIm");
        prompter.expectOpenFiles(fields);
        Click(form.get(), "AddButton");
        ChooseItem(form.get(), "ImageList", 1);
        Click(form.get(), "SetBall");                // field 1 gets "Б2" under A
        form->Fields().SetCurrentField(2);
        form->Fields().SetValue(9, 4);                // a value of another scale
        form->Fields().SetCurrentField(1);

        ChooseRow(form.get(), "SatdList", 1);        // standard B
        QCOMPARE(form->Standard().GetStandardName(), QStringLiteral("B"));
        QCOMPARE(list->currentRow(), 0);             // the first field is current again
        QCOMPARE(Column(list, 2), QStringList({"-", "-", "-"})); // the values belong to A

        const QString question = StandardChangeQuestion("A", "B");
        prompter.expectQuestion(question, QStringLiteral("Смена действующего стандарта"), false);
        Click(form.get(), "SetBall");
        QCOMPARE(prompter.calls().back().text, question);
        QCOMPARE(int(form->Fields().GetValue(0, 0)), 2);
        QCOMPARE(int(form->Fields().GetValue(2, 9)), 4);
        QCOMPARE(form->Fields().GetProjectStandardName(), QStringLiteral("A"));
        QCOMPARE(list->currentRow(), 0);

        prompter.expectQuestion(question, QStringLiteral("Смена действующего стандарта"), true);
        ChooseItem(form.get(), "ImageList", 2);
        Click(form.get(), "SetBall");
        QCOMPARE(form->Fields().GetProjectStandardName(), QStringLiteral("B"));
        QCOMPARE(int(form->Fields().GetValue(0, 0)), 3);
        QCOMPARE(int(form->Fields().GetValue(2, 9)), 0); // every scale of every field was cleared
        QCOMPARE(Column(list, 2), QStringList({"Б3", "-", "-"}));
        QCOMPARE(list->currentRow(), 1);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void projectSaveAndReload()
    {
        QTemporaryDir dir;
        FixtureScale second{"Включения", "Оксиды", 0.5f, 3, 200, {"О1", "О2", "О3", "О4"}, QSize(80, 60), {}};
        QCOMPARE(WriteFixtureStandard(dir.path(), "Сталь", "Сталь", {kGrainScale, second}), QString());
        const QStringList fields = WriteFields(dir.path(), 3);
        MagnificationScaleTable table;
        table.Count = 3;
        table.Scales[0] = {"x100", 0.5, 3};
        table.Scales[1] = {"x400", 0.25, 3};
        table.Scales[2] = {"x100 (2)", 0.5, 3};
        QDir().mkpath(dir.path() + "/Data");
        QVERIFY(table.Save(dir.path() + "/Data/data.mst").ok());

        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        QTableWidget *list = Find<QTableWidget>(form.get(), "ListIm");
        prompter.expectOpenFiles(fields);
        Click(form.get(), "AddButton");
        ChooseRow(form.get(), "ScalList", 1);
        QCOMPARE(form->Standard().GetCurrentScaleIndex(), 1);
        QCOMPARE(form->ImageButtonCount(), 4);
        ChooseItem(form.get(), "ImageList", 1);
        Click(form.get(), "SetBall");
        ChooseItem(form.get(), "ImageList", 3);
        Click(form.get(), "SetBall");
        ChooseItem(form.get(), "ImageList", 2);
        ChooseItem(form.get(), "ComboDiop", 2);
        QCOMPARE(form->ZoomFactor(), 0.5f);
        ChooseItem(form.get(), "MastList", 0);

        const QString savePath = dir.path() + "/GWBase/проба.gwb";
        prompter.expectSaveFile(savePath, QStringLiteral("Сохранение проекта"));
        Click(form.get(), "SaveButton");
        QCOMPARE(prompter.calls().back().path,
                 dir.path() + "/GWBase/" + SuggestedProjectName(QDate::currentDate(), 1));
        QCOMPARE(QFileInfo(savePath).size(), qint64(562136));

        prompter.expectQuestion(QStringLiteral("Закрыть все изображения?"), QStringLiteral("Очистка изображений"), true);
        Click(form.get(), "RemAllButton");
        QVERIFY(list->isHidden());
        QCOMPARE(form->Fields().Count(), 0);
        ChooseItem(form.get(), "ComboDiop", 3);
        ChooseRow(form.get(), "ScalList", 0);

        prompter.expectOpenFile(savePath, QStringLiteral("Открытие проекта"));
        Click(form.get(), "LoadButton");
        QVERIFY(!list->isHidden());
        QCOMPARE(Column(list, 1), QStringList({"field1.jpg", "field2.jpg", "field3.jpg"}));
        QCOMPARE(Column(list, 2), QStringList({"О2", "О4", "-"}));
        QCOMPARE(form->Fields().GetProjectStandardName(), QStringLiteral("Сталь"));
        QCOMPARE(Find<QTableWidget>(form.get(), "ScalList")->currentRow(), 1);
        QCOMPARE(form->Standard().GetCurrentScaleIndex(), 1);
        QCOMPARE(Find<QComboBox>(form.get(), "ImageList")->currentText(), QStringLiteral("О3"));
        QVERIFY(Find<ReferenceStrip>(form.get(), "ScrollBut")->Button(2)->isChecked());
        QCOMPARE(form->ChosenReferenceIndex(), 2);
        QCOMPARE(Find<QComboBox>(form.get(), "ComboDiop")->currentIndex(), 2);
        QCOMPARE(form->ZoomFactor(), 0.5f);
        // The scale's 0.5 мкм matches two magnification scales: the later one is chosen.
        QCOMPARE(Find<QComboBox>(form.get(), "MastList")->currentIndex(), 3);
        QVERIFY(Find<QPushButton>(form.get(), "SetBall")->isEnabled());
        // Another scale shows its own values, and coming back shows these again.
        ChooseRow(form.get(), "ScalList", 0);
        QCOMPARE(Column(list, 2), QStringList({"-", "-", "-"}));
        QCOMPARE(form->ImageButtonCount(), 3);
        ChooseRow(form.get(), "ScalList", 1);
        QCOMPARE(Column(list, 2), QStringList({"О2", "О4", "-"}));

        // Exit writes the workspace to the default project, not to the file it came from.
        const QByteArray saved = ReadAll(savePath);
        form->close();
        QCOMPARE(ReadAll(savePath), saved);
        FieldContainer written;
        QVERIFY(written.LoadFromFile(dir.path() + "/Data/data.gwb").ok());
        QCOMPARE(written.Count(), 3);
        QCOMPARE(int(written.GetValue(1, 1)), 4);
        QCOMPARE(written.Header().ImageIndex, 2);
        QCOMPARE(written.Header().ZoomIndex, 2);
        QCOMPARE(written.Header().ScaleIndex, 1);
        QCOMPARE(written.Header().PixelSize, 0.5);
        QCOMPARE(QByteArray(ReadAll(dir.path() + "/Data/data.mst").mid(4, 4)), QByteArray("\x03\0\0\0", 4));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void projectOfAnUnknownStandard()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList paths = WriteFields(dir.path(), 2);
        FieldContainer project;
        for (const QString &p : paths)
            QVERIFY(project.AddField(p));
        project.SetCurrentField(0);
        project.SetValue(0, 2);
        project.SetCurrentField(1);
        project.SetValue(0, 1);
        QVERIFY(project.SetProjectStandardName("Нет такого"));
        const QString argument = dir.path() + "/GWBase/чужой.gwb";
        QDir().mkpath(dir.path() + "/GWBase");
        QVERIFY(project.SaveToFile(argument).ok());

        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter, {argument});
        QTableWidget *list = Find<QTableWidget>(form.get(), "ListIm");
        QVERIFY(!list->isHidden());
        QCOMPARE(Column(list, 2), QStringList({"-", "-"}));
        QCOMPARE(form->Standard().GetStandardName(), QStringLiteral("Зерно"));
        QVERIFY(form->Results().statTable()->isHidden());
        form->close();
        FieldContainer written;
        QVERIFY(written.LoadFromFile(dir.path() + "/Data/data.gwb").ok());
        QCOMPARE(written.GetProjectStandardName(), QStringLiteral("Нет такого"));
        QCOMPARE(int(written.GetValue(0, 0)), 2);
        QCOMPARE(int(written.GetValue(1, 0)), 1);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void missingProjectArgument()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("нет.gwb"));
        auto form = Start(dir.path(), prompter, {dir.path() + "/нет.gwb"});
        QVERIFY(Find<QTableWidget>(form.get(), "ListIm")->isHidden());
        QCOMPARE(form->Fields().Count(), 0);
        form->close();
        QVERIFY(!QFile::exists(dir.path() + "/нет.gwb"));
        QCOMPARE(QFileInfo(dir.path() + "/Data/data.gwb").size(), qint64(562136));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void damagedFilesAreRefused()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Битый", "Испорчен", {kGrainScale}), QString());
        QCOMPARE(WriteFixtureStandard(dir.path(), "Целый", "Годен", {kGrainScale}), QString());
        {
            // A readable header over a count block that says 99 scales.
            QFile file(dir.path() + "/Stencil/Битый.stn");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(268));
            file.write(QByteArray("\x63\0\0\0", 4));
        }
        QFile damagedProject(dir.path() + "/Data/data.gwb");
        QDir().mkpath(dir.path() + "/Data");
        QVERIFY(damagedProject.open(QIODevice::WriteOnly));
        damagedProject.write(QByteArray("VG2\0", 4) + QByteArray(300, '\x7f'));
        damagedProject.close();

        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("Битый.stn"));
        prompter.expectError(QStringLiteral("data.gwb"));
        auto form = Start(dir.path(), prompter);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QVERIFY(!form->StandardLoaded());
        QVERIFY(Find<QTableWidget>(form.get(), "ListIm")->isHidden());

        // Choosing the good standard works; choosing the damaged one again keeps it.
        ChooseRow(form.get(), "SatdList", 1);
        QCOMPARE(form->Standard().GetStandardName(), QStringLiteral("Целый"));
        QCOMPARE(form->ImageButtonCount(), 3);
        prompter.expectError(QStringLiteral("Битый.stn"));
        ChooseRow(form.get(), "SatdList", 0);
        QCOMPARE(form->Standard().GetStandardName(), QStringLiteral("Целый"));
        QCOMPARE(form->ImageButtonCount(), 3);
        QCOMPARE(Find<QTableWidget>(form.get(), "SatdList")->currentRow(), 1); // the row of the loaded one

        // A damaged project chosen with "Загрузить" leaves the listed fields as they are.
        const QByteArray refused = ReadAll(damagedProject.fileName());
        const QString damagedCopy = dir.path() + "/GWBase/битый.gwb";
        QDir().mkpath(dir.path() + "/GWBase");
        QVERIFY(QFile::copy(damagedProject.fileName(), damagedCopy));
        const QStringList fields = WriteFields(dir.path(), 2);
        prompter.expectOpenFiles(fields);
        Click(form.get(), "AddButton");
        prompter.expectOpenFile(damagedCopy);
        prompter.expectError(QStringLiteral("битый.gwb"));
        Click(form.get(), "LoadButton");
        QVERIFY(!Find<QTableWidget>(form.get(), "ListIm")->isHidden());
        QCOMPARE(form->Fields().Count(), 2);
        QCOMPARE(form->FieldCount(), 2);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));

        // The first change writes the workspace over the refused project and keeps its
        // bytes beside it; exit writes it again.
        QCOMPARE(ReadAll(damagedProject.fileName() + ".bad"), refused);
        form->close();
        QCOMPARE(ReadAll(damagedProject.fileName() + ".bad"), refused);
        FieldContainer written;
        QVERIFY(written.LoadFromFile(damagedProject.fileName()).ok());
        QCOMPARE(written.Count(), 2);
    }

    void missingAndDamagedFieldPictures()
    {
        QTemporaryDir dir;
        const QStringList paths = WriteFields(dir.path(), 1);
        const QString missing = dir.path() + "/Image/gone.jpg";
        const QString damaged = dir.path() + "/Image/broken.jpg";
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff not really a jpeg");
        file.close();

        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        prompter.expectOpenFiles({paths[0], missing, damaged});
        Click(form.get(), "AddButton");
        QLabel *info = Find<QLabel>(form.get(), "ImInfo");
        QCOMPARE(info->text(), QStringLiteral("Изображение"));
        QCOMPARE(form->FieldBitmap().size(), QSize(320, 240));

        ChooseRow(form.get(), "ListIm", 1);
        QCOMPARE(info->text(), QStringLiteral("Файл не найден"));
        QVERIFY(form->PlaceholderShown());
        QCOMPARE(form->FieldBitmap().size(), QSize(256, 256));
        QCOMPARE(Find<QWidget>(form.get(), "Image")->size(), QSize(256, 256));

        prompter.expectError(QStringLiteral("broken.jpg"));
        ChooseRow(form.get(), "ListIm", 2);
        QVERIFY(form->PlaceholderShown());
        QCOMPARE(form->FieldBitmap().size(), QSize(256, 256));
        QVERIFY(info->text() != QStringLiteral("Изображение"));
        // The fields stay in the project.
        QCOMPARE(form->Fields().Count(), 3);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void oversizedFieldIsDrawnAtItsOwnSize()
    {
        QTemporaryDir dir;
        const QStringList paths = WriteFields(dir.path(), 1, QSize(2000, 1500));
        MagnificationScaleTable table;
        table.Count = 1;
        table.Scales[0] = {"x100", 0.5, 3};
        table.SelectedIndex = 1;
        QDir().mkpath(dir.path() + "/Data");
        QVERIFY(table.Save(dir.path() + "/Data/data.mst").ok());

        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        QComboBox *mastList = Find<QComboBox>(form.get(), "MastList");
        QCOMPARE(mastList->currentIndex(), 1);
        prompter.expectOpenFiles(paths);
        Click(form.get(), "AddButton");
        // No grading scale to match: the field is drawn at the zoom alone.
        QCOMPARE(Find<QWidget>(form.get(), "Image")->size(), QSize(2000, 1500));
        ChooseItem(form.get(), "ComboDiop", 2);
        QCOMPARE(Find<QWidget>(form.get(), "Image")->size(), QSize(1000, 750));
        QCOMPARE(mastList->currentIndex(), 1);

        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                              QStringLiteral("Предупреждение"));
        ChooseItem(form.get(), "ComboDiop", 6);
        QCOMPARE(mastList->currentIndex(), 0);
        QCOMPARE(Find<QWidget>(form.get(), "Image")->size(), QSize(2000, 1500));
        // Wider than the view: scrolled to its middle.
        QScrollArea *view = Find<QScrollArea>(form.get(), "ScrollImage");
        QCOMPARE(view->horizontalScrollBar()->value(), (2000 - view->viewport()->width()) / 2);
        // A redraw without centring keeps where the operator scrolled to. The picture is
        // still too large at this zoom, so every redraw warns again.
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        prompter.expectNotice(QStringLiteral("Изображение превышает допустимый размер!"));
        view->horizontalScrollBar()->setValue(123);
        view->verticalScrollBar()->setValue(45);
        form->DrawField(false);
        QCOMPARE(view->horizontalScrollBar()->value(), 123);
        QCOMPARE(view->verticalScrollBar()->value(), 45);
        form->DrawField(true);
        QCOMPARE(view->verticalScrollBar()->value(), (1500 - view->viewport()->height()) / 2);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void stripWithAMissingPicture()
    {
        QTemporaryDir dir;
        FixtureScale scale = kGrainScale;
        scale.missing = {"Б2"};
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {scale}), QString());
        const QStringList fields = WriteFields(dir.path(), 2);
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        ReferenceStrip *strip = Find<ReferenceStrip>(form.get(), "ScrollBut");
        QCOMPARE(form->ImageButtonCount(), 3);
        QVERIFY(strip->Button(0));
        QVERIFY(!strip->Button(1));
        QCOMPARE(strip->Button(2)->geometry(), QRect(160, 0, 80, 80));
        QComboBox *names = Find<QComboBox>(form.get(), "ImageList");
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->itemText(1), QStringLiteral("Б3"));

        prompter.expectOpenFiles(fields);
        Click(form.get(), "AddButton");
        ChooseItem(form.get(), "ImageList", 1);      // "Б3" is reference 2
        QVERIFY(strip->Button(2)->isChecked());
        int s = -1, j = -1;
        form->Standard().GetCurrentIndices(s, j);
        QCOMPARE(j, 2);
        Click(form.get(), "SetBall");
        QCOMPARE(int(form->Fields().GetValue(0, 0)), 3);
        strip->Button(0)->click();
        QCOMPARE(names->currentIndex(), 0);
        Click(form.get(), "SetBall");
        QCOMPARE(Column(Find<QTableWidget>(form.get(), "ListIm"), 2), QStringList({"Б3", "Б1"}));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }

    void removingFields()
    {
        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList fields = WriteFields(dir.path(), 5);
        ScriptedPrompter prompter;
        auto form = Start(dir.path(), prompter);
        QTableWidget *list = Find<QTableWidget>(form.get(), "ListIm");
        prompter.expectOpenFiles(fields.mid(0, 3));
        Click(form.get(), "AddButton");
        prompter.expectOpenFiles(fields.mid(3));
        Click(form.get(), "AddButton");
        QCOMPARE(list->currentRow(), 3); // the first of the two added
        QCOMPARE(form->Fields().GetCurrentFieldPath(), fields[3]);

        ChooseRow(form.get(), "ListIm", 2);
        Click(form.get(), "RemButton");
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(form->Fields().Current(), 1);
        QCOMPARE(Column(list, 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(Column(list, 1), QStringList({"field1.jpg", "field2.jpg", "field4.jpg", "field5.jpg"}));
        QCOMPARE(form->Fields().GetFieldPath(2), fields[3]);

        prompter.expectQuestion(QStringLiteral("Закрыть все изображения?"), QStringLiteral("Очистка изображений"), false);
        Click(form.get(), "RemAllButton");
        QCOMPARE(form->Fields().Count(), 4);
        QVERIFY(!list->isHidden());

        ChooseRow(form.get(), "ListIm", 0);
        for (int i = 0; i < 4; ++i)
            Click(form.get(), "RemButton");
        QVERIFY(list->isHidden());
        QVERIFY(!Find<QToolButton>(form.get(), "RemButton")->isEnabled());
        QVERIFY(!Find<QPushButton>(form.get(), "SetBall")->isEnabled());
        QVERIFY(!form->Results().saveButton()->isEnabled());
        QVERIFY(!Find<QWidget>(form.get(), "Image")->isHidden());
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        form->close();
    }
};

int main(int argc, char **argv)
{
    // The results are written with the system's decimal separator: a comma here.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_form.moc"
