// The report written in the background: the same document as the report written in one
// go, progress in order, a second report refused while one runs, a cancel that leaves
// nothing behind, and a report that is not lost when its task goes away.
#include "docx_reader.h"
#include "report/report_run.h"
#include "report/report_task.h"
#include "report_fixtures.h"
#include "step_gate.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace gradix;
using namespace report_fixtures;

namespace {

const QDateTime kWhen(QDate(2026, 12, 17), QTime(14, 5, 33));

// Every section, and a field too wide for the page so the composition has a notice.
ReportInput fullInput(ReportWorkspace &ws)
{
    const QString wide = ws.path(QStringLiteral("Image/широкое.bmp"));
    ReportWorkspace::check(SaveImageFile(fieldPicture(1000, 750), wide));
    ws.fields->AddField(wide);
    ws.fields->SetValue(0, 3);
    ReportInput input = ws.input();
    input.Settings = ReportWorkspace::allSections();
    input.SelectedFieldRow = ws.fields->Current();
    input.FieldBitmap = LoadImageFile(wide);
    input.CurrentMagnificationScale = MagnificationScale{QStringLiteral("x"), 5.0, LengthUnit::Micrometre};
    input.FieldMicronsPerPixel = 5.0;
    input.CreatedAt = kWhen;
    return input;
}

QStringList reportsIn(const ReportWorkspace &ws, const QString &folder)
{
    return QDir(ws.path(folder + QStringLiteral("/Reports"))).entryList(QDir::Files);
}

} // namespace

class ReportTaskTest : public QObject {
    Q_OBJECT
private slots:
    void sameDocumentAsWrittenInOneGo()
    {
        ReportWorkspace ws;
        const ReportInput input = fullInput(ws);
        QDir(ws.dir.path()).mkpath(QStringLiteral("direct"));
        QDir(ws.dir.path()).mkpath(QStringLiteral("background"));

        DeferredPrompter direct;
        const ReportRunResult inOneGo = WriteReportFiles(input, ws.path(QStringLiteral("direct")), kWhen, direct);
        QVERIFY(inOneGo.Written);

        ReportTask task;
        QSignalSpy progress(&task, &ReportTask::progress);
        QSignalSpy finished(&task, &ReportTask::finished);
        QVERIFY(task.Start(input, ws.path(QStringLiteral("background")), kWhen));
        QVERIFY(task.Running());
        task.Wait();
        QVERIFY(!task.Running());
        QCOMPARE(finished.count(), 1);
        const auto result = finished.front().front().value<ReportTaskResult>();
        QVERIFY(result.run.Written);
        QVERIFY(!result.run.Cancelled);
        QCOMPARE(result.run.Path, ws.path(QStringLiteral("background/Reports/")) + ReportFileName(kWhen));
        QCOMPARE(result.run.FieldMicronsPerPixel, inOneGo.FieldMicronsPerPixel);

        // The messages of the composition come back in order, for the window to show.
        QCOMPARE(result.messages.size(), direct.messages().size());
        QCOMPARE(result.messages.size(), size_t(1));
        QVERIFY(result.messages.front().text.startsWith(QStringLiteral("Изображение превышает размер страницы!")));
        QCOMPARE(result.messages.front().kind, DeferredMessage::Kind::Notice);

        DocxReader a, b;
        QVERIFY(a.openFile(inOneGo.Path));
        QVERIFY(b.openFile(result.run.Path));
        QCOMPARE(b.entryNames(), a.entryNames());
        for (const QString &name : a.entryNames())
            QVERIFY2(a.entry(name) == b.entry(name), qPrintable(name));

        // One step after another, each told once, the histograms by name.
        const int steps = ReportRunStepCount(input);
        QCOMPARE(progress.count(), steps);
        QStringList told;
        for (int i = 0; i < progress.count(); ++i) {
            QCOMPARE(progress[i][0].toInt(), i);
            QCOMPARE(progress[i][1].toInt(), steps);
            told << progress[i][2].toString();
        }
        QCOMPARE(told.filter(QStringLiteral("Гистограмма «")).size(), 2);
        QVERIFY(told.contains(QStringLiteral("Гистограмма «Включения» (2 из 2)")));
        QVERIFY(told.last().startsWith(QStringLiteral("Запись файла")));
    }

    void oneReportAtATime()
    {
        ReportWorkspace ws;
        const ReportInput input = fullInput(ws);
        ReportTask task;
        StepGate gate;
        gate.at = 2;
        task.SetStepHook(gate.hook());
        QSignalSpy finished(&task, &ReportTask::finished);
        QVERIFY(task.Start(input, ws.dir.path(), kWhen));
        QVERIFY(gate.reached.tryAcquire(1, 30000));
        QVERIFY(!task.Start(input, ws.dir.path(), kWhen.addSecs(1)));
        // The thread of the task goes on handling events meanwhile.
        bool handled = false;
        QTimer::singleShot(0, &task, [&handled] { handled = true; });
        QTRY_VERIFY(handled);
        QVERIFY(task.Running());
        QCOMPARE(finished.count(), 0);
        gate.go.release();
        task.Wait();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reportsIn(ws, QStringLiteral(".")), QStringList{ReportFileName(kWhen)});
        // Done: the next report may start.
        task.SetStepHook({});
        QVERIFY(task.Start(input, ws.dir.path(), kWhen));
        task.Wait();
        QCOMPARE(reportsIn(ws, QStringLiteral(".")).size(), 2);
    }

    void cancelLeavesNothing_data()
    {
        QTest::addColumn<int>("at");
        QTest::newRow("first step") << 0;
        QTest::newRow("a histogram") << 4;
        QTest::newRow("before writing the file") << -1;
    }

    void cancelLeavesNothing()
    {
        QFETCH(int, at);
        ReportWorkspace ws;
        const ReportInput input = fullInput(ws);
        StepGate gate;
        gate.at = at >= 0 ? at : ReportRunStepCount(input) - 1;
        ReportTask task;
        task.SetStepHook(gate.hook());
        QSignalSpy finished(&task, &ReportTask::finished);
        QVERIFY(task.Start(input, ws.dir.path(), kWhen));
        QVERIFY(gate.reached.tryAcquire(1, 30000));
        task.Cancel();
        gate.go.release();
        task.Wait();
        QCOMPARE(finished.count(), 1);
        const auto result = finished.front().front().value<ReportTaskResult>();
        QVERIFY(result.run.Cancelled);
        QVERIFY(!result.run.Written);
        QVERIFY(result.messages.empty()); // not even the notice of the too wide picture
        QCOMPARE(reportsIn(ws, QStringLiteral(".")), QStringList());
        QCOMPARE(QDir(ws.path(QStringLiteral("Reports"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A window closed while its report is written waits for it: the operator asked for it.
    void notLostWhenTheTaskGoes()
    {
        ReportWorkspace ws;
        const ReportInput input = fullInput(ws);
        {
            ReportTask task;
            QVERIFY(task.Start(input, ws.dir.path(), kWhen));
        }
        QCOMPARE(reportsIn(ws, QStringLiteral(".")), QStringList{ReportFileName(kWhen)});
    }
};

QTEST_GUILESS_MAIN(ReportTaskTest)
#include "test_report_task.moc"
