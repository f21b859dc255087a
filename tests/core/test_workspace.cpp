// The grading loop on the Workspace alone, without a window: sequences of operations and
// the project they leave, in memory and in Data/data.gwb; binding and its question, a
// renamed standard carrying the binding, results after a standard switch, and what a
// refused or damaged file does.
#include "measure/magnification_scales.h"
#include "project/field_container.h"
#include "project/grading.h"
#include "project/scale_results.h"
#include "scripted_prompter.h"
#include "workspace/workspace.h"
#include "workspace/workspace_models.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

using Folder = TwoStandardFolder;

// Runs one operation of a sequence; questions are answered by a "+yes" or "+no" suffix.
void run(Workspace &w, ScriptedPrompter &prompter, const Folder &folder, const QString &step)
{
    QStringList parts = step.split(QLatin1Char(' '));
    QString op = parts.takeFirst();
    const int arg = parts.value(0).toInt();
    bool answer = false;
    if (op.endsWith(QLatin1String("+yes")) || op.endsWith(QLatin1String("+no"))) {
        answer = op.endsWith(QLatin1String("+yes"));
        op.truncate(op.indexOf(QLatin1Char('+')));
        const QString question = op == QLatin1String("assign")   ? StandardChangeQuestion(w.Fields().GetProjectStandardName(),
                                                                                          w.Standard().GetStandardName())
                                 : op == QLatin1String("clear")   ? QStringLiteral("Удалить все данные по шкале «")
                                                                  : QStringLiteral("Закрыть все изображения (");
        prompter.expectQuestion(question, {}, answer);
    }
    if (op == QLatin1String("add"))
        QCOMPARE(w.AddFieldFiles(folder.fields.mid(0, arg)), arg);
    else if (op == QLatin1String("addfile"))
        QVERIFY(w.AddFieldFile(folder.fields.at(arg)).ok());
    else if (op == QLatin1String("ref"))
        w.ChooseReference(arg);
    else if (op == QLatin1String("assign"))
        w.Assign();
    else if (op == QLatin1String("field"))
        w.ChooseField(arg);
    else if (op == QLatin1String("scale"))
        w.ChooseScale(arg);
    else if (op == QLatin1String("standard"))
        w.ChooseStandard(arg);
    else if (op == QLatin1String("clear"))
        w.ClearScale();
    else if (op == QLatin1String("remove"))
        w.RemoveCurrentField();
    else if (op == QLatin1String("removeall"))
        w.RemoveAllFields();
    else if (op == QLatin1String("rename")) {
        const QString previous = w.Standard().GetStandardName();
        QVERIFY(w.Standard().EditStandard(parts.value(0), w.Standard().GetStandardTitle()).ok());
        w.StandardEdited(previous);
    } else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT
private slots:
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("scale0");  // values of scale 0 per field
        QTest::addColumn<QString>("scale1");  // values of scale 1 per field
        QTest::addColumn<QString>("binding"); // the project's standard
        QTest::addColumn<int>("current");     // the current field
        QTest::addColumn<QString>("texts");   // the value column of the current scale

        QTest::newRow("assign moves on, the last field stays")
            << "add 3; assign; ref 1; assign; ref 2; assign; assign" << "1 2 3" << "0 0 0" << "A" << 2 << "Б1 Б2 Б3";
        QTest::newRow("first assignment binds without a question")
            << "add 2; field 1; ref 2; assign" << "0 3" << "0 0" << "A" << 1 << "- Б3";
        QTest::newRow("scales keep their own values")
            << "add 2; assign; scale 1; ref 1; assign; assign" << "1 0" << "2 2" << "A" << 1 << "В2 В2";
        QTest::newRow("choosing a scale makes the first field current")
            << "add 3; field 2; scale 1" << "0 0 0" << "0 0 0" << "" << 0 << "- - -";
        QTest::newRow("another standard: No keeps everything")
            << "add 2; assign; standard 1; field 1; assign+no" << "1 0" << "0 0" << "A" << 1 << "- -";
        QTest::newRow("another standard: Yes clears every scale and binds")
            << "add 2; scale 1; assign; scale 0; assign; standard 1; ref 2; field 1; assign+yes" << "0 3" << "0 0"
            << "B" << 1 << "- Б3";
        QTest::newRow("clear empties the current scale only")
            << "add 2; assign; assign; scale 1; assign; scale 0; clear+yes" << "0 0" << "1 0" << "A" << 0 << "- -";
        QTest::newRow("clear answered No")
            << "add 2; assign; clear+no" << "1 0" << "0 0" << "A" << 1 << "Б1 -";
        QTest::newRow("remove makes the field before current")
            << "add 3; ref 1; assign; ref 2; assign; field 2; remove" << "2 3" << "0 0" << "A" << 1 << "Б2 Б3";
        QTest::newRow("remove the first")
            << "add 3; ref 1; assign; field 0; remove" << "0 0" << "0 0" << "A" << 0 << "- -";
        QTest::newRow("remove all answered Yes unbinds")
            << "add 3; assign; removeall+yes" << "" << "" << "" << -1 << "";
        QTest::newRow("remove all answered No")
            << "add 2; assign; removeall+no" << "1 0" << "0 0" << "A" << 1 << "Б1 -";
        QTest::newRow("a file added alone is current")
            << "add 2; addfile 3" << "0 0 0" << "0 0 0" << "" << 2 << "- - -";
        QTest::newRow("renaming the bound standard carries the binding")
            << "add 2; ref 1; assign; rename Сталь; ref 2; assign" << "2 3" << "0 0" << "Сталь" << 1 << "Б2 Б3";
        QTest::newRow("renaming another standard leaves the binding")
            << "add 2; assign; standard 1; rename C" << "1 0" << "0 0" << "A" << 0 << "- -";
    }

    void sequences()
    {
        QFETCH(QString, steps);
        QFETCH(QString, scale0);
        QFETCH(QString, scale1);
        QFETCH(QString, binding);
        QFETCH(int, current);
        QFETCH(QString, texts);

        Folder folder;
        ScriptedPrompter prompter;
        {
            Workspace w(folder.paths(), prompter);
            w.Start();
            w.OpenStartProject({});
            for (const QString &step : steps.split(QStringLiteral("; ")))
                run(w, prompter, folder, step);
            QCOMPARE(FieldValues(w.Fields(), 0), scale0);
            QCOMPARE(FieldValues(w.Fields(), 1), scale1);
            QCOMPARE(w.Fields().GetProjectStandardName(), binding);
            QCOMPARE(w.CurrentField(), current);
            QCOMPARE(w.ValueTexts().join(QLatin1Char(' ')), texts);

            // Every change is on disk as soon as its background write is done.
            w.WaitForKeptProject();
            FieldContainer kept;
            QVERIFY(kept.LoadFromFile(folder.paths().ProjectPath).ok());
            QCOMPARE(FieldValues(kept, 0), scale0);
            QCOMPARE(FieldValues(kept, 1), scale1);
            QCOMPARE(kept.GetProjectStandardName(), binding);
            w.Finish();
        }
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));

        // A new start restores the same project with the same standard, scale and field.
        ScriptedPrompter again;
        Workspace restored(folder.paths(), again);
        restored.Start();
        restored.OpenStartProject({});
        QCOMPARE(FieldValues(restored.Fields(), 0), scale0);
        QCOMPARE(restored.Fields().GetProjectStandardName(), binding);
        if (restored.ProjectMatchesStandard() && !binding.isEmpty())
            QCOMPARE(restored.Standard().GetStandardName(), binding);
        QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems().join('\n')));
    }

    // The results page follows the standard: hidden while the project belongs to another.
    void resultsFollowTheStandard()
    {
        Folder folder;
        ScriptedPrompter prompter;
        Workspace w(folder.paths(), prompter);
        w.Start();
        w.AddFieldFiles(folder.fields.mid(0, 2));
        w.ChooseReference(1);
        w.Assign();
        QSignalSpy values(&w, &Workspace::valuesChanged);
        QVERIFY(w.CurrentResults(true).show);
        QCOMPARE(w.CurrentResults(false).values, std::vector<float>({0, 1, 0}));

        w.ChooseStandard(1);
        QVERIFY(values.count() >= 1); // the window recomputes the page on this signal
        QVERIFY(!w.ProjectMatchesStandard());
        QVERIFY(!w.CurrentResults(true).show);
        QVERIFY(!w.ReportInputFor({}, {}).ProjectMatchesStandard);

        w.ChooseStandard(0);
        QVERIFY(w.CurrentResults(true).show);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    void fieldListModelFollows()
    {
        Folder folder;
        ScriptedPrompter prompter;
        Workspace w(folder.paths(), prompter);
        FieldListModel model(w);
        w.Start();
        w.AddFieldFiles(folder.fields.mid(0, 3));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, FieldListModel::FileColumn).data().toString(), QStringLiteral("поле2.jpg"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        w.ChooseReference(2);
        w.Assign();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.index(0, FieldListModel::ValueColumn).data().toString(), QStringLiteral("Б3"));
        w.ChooseScale(1);
        QCOMPARE(model.index(0, FieldListModel::ValueColumn).data().toString(), QStringLiteral("-"));
        w.RemoveCurrentField();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, FieldListModel::NumberColumn).data().toString(), QStringLiteral("2"));

        StandardListModel standards(w);
        ScaleListModel scales(w);
        QCOMPARE(standards.rowCount(), 2);
        QCOMPARE(standards.index(1, StandardListModel::TitleColumn).data().toString(), QStringLiteral("Второй"));
        QCOMPARE(scales.rowCount(), 2);
        QCOMPARE(scales.index(1, ScaleListModel::MagnificationColumn).data().toString(), QStringLiteral("200"));
        w.ChooseStandard(1);
        QCOMPARE(scales.rowCount(), 1);
    }

    // A magnification scale set aside for an oversized field comes back only when the
    // field, the tool or the zoom is another; the file keeps the operator's choice.
    void magnificationSetAsideForOneField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("lineTool");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("item");
        QTest::newRow("same field, tool and zoom") << 1 << false << 6 << 0;
        QTest::newRow("another field") << 0 << false << 6 << 2;
        QTest::newRow("the line tool") << 1 << true << 6 << 2;
        QTest::newRow("another zoom") << 1 << false << 3 << 2;
    }
    void magnificationSetAsideForOneField()
    {
        QFETCH(int, field);
        QFETCH(bool, lineTool);
        QFETCH(int, zoom);
        QFETCH(int, item);
        Folder folder;
        MagnificationScaleTable table;
        table.Count = 2;
        table.Scales[0] = {"x100", 0.5, LengthUnit::Micrometre};
        table.Scales[1] = {"x400", 0.125, LengthUnit::Micrometre};
        table.SelectedIndex = 2;
        QVERIFY(table.Save(folder.paths().ScalesPath).ok());
        ScriptedPrompter prompter;
        {
            Workspace w(folder.paths(), prompter);
            w.Start();
            QCOMPARE(w.MagnificationItem(), 2);
            const Workspace::OversizeCause cause{1, false, 6};
            w.SetMagnificationAside(cause);
            QCOMPARE(w.MagnificationItem(), 0);
            QVERIFY(!w.CurrentMagnificationScale());
            QCOMPARE(w.MagnificationSetAside()->Name, QStringLiteral("x400"));
            QCOMPARE(w.FieldViewInputFor(2.0f, 1.0f, false).magnificationSetAsideName, QStringLiteral("x400"));
            QCOMPARE(w.RestoreMagnification({field, lineTool, zoom}), item != 0);
            QCOMPARE(w.MagnificationItem(), item);
            QCOMPARE(w.ChosenMagnificationItem(), 2);
            w.Finish();
        }
        MagnificationScaleTable kept;
        QVERIFY(kept.Load(folder.paths().ScalesPath).ok());
        QCOMPARE(kept.SelectedIndex, 2);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    // Names that differ only in letter case are told once, not at every choice.
    void caseConflictsToldOnce()
    {
        Folder folder;
        QVERIFY(QDir(folder.dir.filePath("Stencil/A")).mkdir(QStringLiteral("БАЛЛ")));
        ScriptedPrompter prompter;
        prompter.expectNotice(QStringLiteral("«БАЛЛ», «Балл»"), QStringLiteral("Имена файлов"));
        Workspace w(folder.paths(), prompter);
        w.Start();
        w.ChooseStandard(1);
        w.ChooseStandard(0);
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    // A list read ahead on a worker thread starts the workspace exactly as one read by
    // Start: the same rows, the same refusal told first, the same standard loaded.
    void standardsListedAhead_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("read by Start") << false;
        QTest::newRow("read ahead") << true;
    }
    void standardsListedAhead()
    {
        QFETCH(bool, ahead);
        Folder folder;
        QFile damaged(folder.dir.filePath("Stencil/Damaged.stn"));
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(100, '\0')) == 100);
        damaged.close();
        // A name alike but for case, and a reference whose picture is gone.
        QVERIFY(QDir(folder.dir.filePath("Stencil/A")).mkdir(QStringLiteral("БАЛЛ")));
        QVERIFY(QFile::remove(folder.dir.filePath(QStringLiteral("Stencil/A/Балл/Б2.bmp"))));
        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("«Damaged.stn»"));
        prompter.expectNotice(QStringLiteral("«БАЛЛ», «Балл»"), QStringLiteral("Имена файлов"));
        Workspace w(folder.paths(), prompter);
        QSignalSpy listed(&w, &Workspace::standardsListed);
        if (ahead) w.ListStandardsAhead();
        QCOMPARE(listed.count(), 0);
        w.Start();
        QCOMPARE(listed.count(), 1);
        QStringList names;
        for (const StandardListEntry &row : w.StandardList()) names << row.Name;
        QCOMPARE(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(w.StandardRow(), 0);
        QVERIFY(w.StandardLoaded());
        QCOMPARE(w.Standard().GetStandardName(), QStringLiteral("A"));
        QCOMPARE(w.Standard().GetScaleCount(), 2);
        QCOMPARE(w.ReferenceNames(), (QStringList{QStringLiteral("Б1"), QStringLiteral("Б2"), QStringLiteral("Б3")}));
        QCOMPARE(w.ListedReferences(), (std::vector<int>{0, 2}));
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QCOMPARE(int(prompter.calls().size()), 2);
        // A later relisting reads the folder again, and loads the first standard afresh.
        QVERIFY(QFile::remove(damaged.fileName()));
        QVERIFY(QFile::copy(folder.dir.filePath(QStringLiteral("Stencil/A/Балл/Б1.bmp")),
                            folder.dir.filePath(QStringLiteral("Stencil/A/Балл/Б2.bmp"))));
        w.RelistStandards();
        QCOMPARE(int(prompter.calls().size()), 2);
        QCOMPARE(w.ListedReferences(), (std::vector<int>{0, 1, 2}));
        // The pictures' paths are those the standard finds, also after a new name has
        // moved its folder.
        const auto pathsFound = [&w] {
            QStringList paths;
            for (int j = 0; j < w.ReferenceCount(); ++j)
                paths << w.Standard().GetImagePathAt(w.Standard().GetCurrentScaleIndex(), j);
            return paths;
        };
        QCOMPARE(w.ReferencePaths(), pathsFound());
        QVERIFY(w.ReferencePaths().at(1).endsWith(QStringLiteral("Stencil/A/Балл/Б2.bmp")));
        QVERIFY(w.Standard().EditStandard(QStringLiteral("A2"), w.Standard().GetStandardTitle()).ok());
        w.StandardEdited(QStringLiteral("A"));
        QCOMPARE(w.ReferencePaths(), pathsFound());
        QVERIFY(w.ReferencePaths().at(1).endsWith(QStringLiteral("Stencil/A2/Балл/Б2.bmp")));
    }

    // The 1000-field limit and a file that is not there are refused with a message.
    void addFieldFileRefusals()
    {
        Folder folder;
        ScriptedPrompter prompter;
        Workspace w(folder.paths(), prompter);
        w.Start();
        const Outcome missing = w.AddFieldFile(folder.dir.filePath("Image/нет.jpg"));
        QVERIFY(!missing.ok());
        QVERIFY(missing.message().contains(QStringLiteral("не найден")));
        QStringList many;
        for (int i = 0; i < FieldContainer::MaxFields; ++i)
            many << folder.fields.at(i % 4);
        QCOMPARE(w.AddFieldFiles(many), FieldContainer::MaxFields);
        QSignalSpy fields(&w, &Workspace::fieldsChanged);
        const Outcome full = w.AddFieldFile(folder.fields.at(0));
        QVERIFY(!full.ok());
        QVERIFY(full.message().contains(QStringLiteral("1000")));
        QCOMPARE(w.FieldCount(), FieldContainer::MaxFields);
        QCOMPARE(fields.count(), 0);
    }

    // A project that names a damaged standard: one message, the standard in use stays.
    void damagedStandardOfTheProjectIsReportedOnce()
    {
        Folder folder;
        // The header is sound, so B is listed; its scale count (offset 268) is not.
        QFile damaged(folder.dir.filePath("Stencil/B.stn"));
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(268));
        const qint32 scaleCount = 999;
        damaged.write(reinterpret_cast<const char *>(&scaleCount), 4);
        damaged.close();
        FieldContainer project;
        project.AddField(folder.fields.at(0));
        project.SetProjectStandardName("B");
        QVERIFY(project.SaveToFile(folder.paths().ProjectPath).ok());

        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("B.stn"));
        Workspace w(folder.paths(), prompter);
        w.Start();
        w.OpenStartProject({});
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QCOMPARE(w.StandardCount(), 2);
        QCOMPARE(w.Standard().GetStandardName(), QStringLiteral("A"));
        QCOMPARE(w.StandardRow(), 0);
        QCOMPARE(w.FieldCount(), 1);
    }

    // A refused data.gwb is kept as data.gwb.bad before it is written over; when it cannot
    // be kept, it is not written over at all and the operator hears why, once.
    void refusedProjectIsKeptBeforeItIsReplaced_data()
    {
        QTest::addColumn<bool>("blockCopy");
        QTest::newRow("kept") << false;
        QTest::newRow("cannot be kept") << true;
    }

    void refusedProjectIsKeptBeforeItIsReplaced()
    {
        QFETCH(bool, blockCopy);
        Folder folder;
        const QString project = folder.paths().ProjectPath;
        const QByteArray refused("not a project at all");
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(refused);
        file.close();
        if (blockCopy) // a folder with a file in it stands where the copy belongs
            QVERIFY(QDir().mkpath(project + ".bad/inside"));

        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("data.gwb"));
        if (blockCopy)
            prompter.expectError(QStringLiteral("data.gwb.bad"));
        Workspace w(folder.paths(), prompter);
        w.Start();
        w.OpenStartProject({});
        QCOMPARE(w.FieldCount(), 0);
        w.AddFieldFiles(folder.fields.mid(0, 2));
        w.Assign(); // a second write: the failure is not shown again
        w.WaitForKeptProject();

        QFile after(project);
        QVERIFY(after.open(QIODevice::ReadOnly));
        if (blockCopy) {
            QCOMPARE(after.readAll(), refused);
        } else {
            QCOMPARE(after.size(), FieldContainer::FileSize);
            QFile kept(project + ".bad");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), refused);
        }
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
    }

    // A standard of the older layout is converted when loaded; when the conversion cannot
    // be written the standard is still used and the operator is told.
    // Byte 0x98 (no character of CP1251) in an older-layout standard is kept as it was:
    // the standard is converted and written in the current layout with the byte in place.
    void legacyStandardWithAByteOutsideCp1251IsConverted()
    {
        QTemporaryDir dir;
        const WorkspacePaths paths = WorkspacePaths::ForFolder(dir.path());
        QVERIFY(CreateWorkingFolders(paths).isEmpty());
        QByteArray legacy(StandardContainer::FileSize, '\0');
        legacy[0] = 1; // writable, where the current layout has its magic
        legacy.replace(16, 1, "L");
        legacy.replace(116, 2, "T\x98");
        QFile file(paths.StencilFolder + "L.stn");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(legacy);
        file.close();

        ScriptedPrompter prompter;
        Workspace w(paths, prompter);
        w.Start();
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join('\n')));
        QVERIFY(w.StandardLoaded());
        QCOMPARE(w.Standard().GetStandardName(), QStringLiteral("L"));
        QFile after(paths.StencilFolder + "L.stn");
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QByteArray converted = after.readAll();
        QCOMPARE(converted.left(4), QByteArray("G2\0\1", 4));
        QCOMPARE(converted.mid(116, 3), QByteArray("T\x98\0", 3));
    }

    // gradix-tool's workspace reads and never writes: no project, no converted standard.
    void readOnlyWorkspaceWritesNothing()
    {
        Folder folder;
        ScriptedPrompter prompter;
        Workspace w(folder.paths(), prompter, WorkspaceMode::ReadOnly);
        w.Start();
        w.AddFieldFiles(folder.fields.mid(0, 1));
        w.Assign();
        w.Finish();
        QVERIFY(!QFile::exists(folder.paths().ProjectPath));
        QVERIFY(!QFile::exists(folder.paths().ScalesPath));
    }
};

QTEST_GUILESS_MAIN(WorkspaceTest)
#include "test_workspace.moc"
