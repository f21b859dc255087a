// Picture files dragged from a file manager onto the field list, or onto the field view
// while no field is open, become fields as «Добавить» makes them; other items are ignored.
#include "main_form_driver.h"
#include "mainwindow/main_form.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace gradix;

namespace {

// Each row of a data table gets a fresh working folder and a main window opened on it, and
// synthetic drag events go to the viewport of the field view or of the field list. DropOn sends
// the enter event, follows it with the drop only if the enter was accepted, and reads the
// project's field names back. The test compares that outcome with the row and then checks which
// field became the current one.
const FixtureScale kGrainScale{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2"}, QSize(32, 24), {}};

struct DropOutcome {
    bool accepted = false;
    QStringList fieldNames;
};

// Sends the drag's entry and then its drop, as a file manager's drag does.
DropOutcome DropOn(TMainForm &form, QWidget *target, const QList<QUrl> &urls)
{
    // The events keep only a pointer to this object, which is enough because sendEvent returns
    // after the handlers have run.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    DropOutcome outcome;
    outcome.accepted = enter.isAccepted();
    // A drag refused on entry never delivers a drop, so none is sent here either.
    if (outcome.accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    // The names are read after a refusal too, so a refused drag must also leave the project
    // without new fields.
    for (int i = 0; i < form.Space().FieldCount(); ++i)
        outcome.fieldNames << QFileInfo(form.Space().Fields().GetFieldPath(i)).fileName();
    return outcome;
}

} // namespace

class MainFormDropTest : public QObject {
    Q_OBJECT
private slots:
    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("dropped"); // names in Image/; "dir" is a folder, "http:" a remote address
        QTest::addColumn<bool>("onFieldList");     // else on the field view
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("pictures on the view with no field open")
            << QStringList{"field1.jpg", "field2.jpg"} << false << true << QStringList{"field1.jpg", "field2.jpg"};
        // field2.jpg is dropped before field1.jpg and expected in that order, so sorting the names
        // would fail this row.
        QTest::newRow("pictures among other items")
            << QStringList{"notes.txt", "field2.jpg", "dir", "http:", "field1.jpg"} << false << true
            << QStringList{"field2.jpg", "field1.jpg"};
        QTest::newRow("upper-case kind, Windows style")
            << QStringList{"FIELD.BMP"} << false << true << QStringList{"FIELD.BMP"};
        // missing.jpg has a picture's extension but no file behind it, so the extension alone must
        // not get the drag accepted.
        QTest::newRow("nothing that is a picture file")
            << QStringList{"notes.txt", "dir", "http:", "missing.jpg"} << false << false << QStringList{};
        QTest::newRow("onto the field list after an open field")
            << QStringList{"field2.jpg"} << true << true << QStringList{"field1.jpg", "field2.jpg"};
    }

    void droppedFiles()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, onFieldList);
        QFETCH(bool, accepted);
        QFETCH(QStringList, fields);

        QTemporaryDir dir;
        QCOMPARE(WriteFixtureStandard(dir.path(), "Зерно", "Величина зерна", {kGrainScale}), QString());
        const QStringList pictures = WriteFieldPictures(dir.path(), 2);
        QCOMPARE(WriteFixturePicture(dir.path() + "/Image/FIELD.BMP", QSize(64, 48), Qt::gray), QString());
        QVERIFY(QDir().mkpath(dir.path() + "/Image/dir"));
        QFile notes(dir.path() + "/Image/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a picture") > 0);
        notes.close();

        ScriptedPrompter prompter;
        auto form = StartMainForm(dir.path(), prompter);
        QWidget *target = form->findChild<QScrollArea *>("ScrollImage")->viewport();
        // The list case starts with one open field, which is why its row expects field1.jpg in
        // front of the dropped field2.jpg.
        if (onFieldList) {
            form->AddFieldFile(pictures.first());
            QCOMPARE(form->Space().FieldCount(), 1);
            target = form->findChild<QAbstractItemView *>("ListIm")->viewport();
        }

        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls << (name == "http:" ? QUrl("http://example.org/field.jpg")
                                     : QUrl::fromLocalFile(dir.path() + "/Image/" + name));
        const DropOutcome outcome = DropOn(*form, target, urls);
        QCOMPARE(outcome.accepted, accepted);
        QCOMPARE(outcome.fieldNames, fields);
        // Dropped onto an empty project, the first picture becomes current; added after an open
        // field, the last one does. The guard keeps first() and last() off an empty list.
        if (!fields.isEmpty())
            QCOMPARE(QFileInfo(form->Space().CurrentFieldPath()).fileName(),
                     onFieldList ? fields.last() : fields.first());
    }
};

QTEST_MAIN(MainFormDropTest)
#include "test_main_form_drop.moc"
