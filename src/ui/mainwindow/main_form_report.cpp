// The automatic report: the settings dialog, then the composer of the core on a worker
// thread with a progress window, then the viewer.
#include "dialogs/dialog_set.h"
#include "dialogs/setup_report.h"
#include "mainwindow/main_form.h"
#include "mainwindow/report_saved_notice.h"
#include "prompter.h"
#include "report/report_composer.h"
#include "report/report_run.h"
#include "report/report_task.h"
#include "results/results_panel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>

namespace gradix {

namespace {
const QString kReportBusyText =
    QStringLiteral("Отчёт ещё составляется. Дождитесь его окончания или отмените его в окне хода работы.");
const QString kReportCaptionText = QStringLiteral("Автоотчёт");
// A report that is done sooner never shows its progress window.
constexpr int kProgressDelayMs = 300;
} // namespace

TSetupReport &TMainForm::SetupReport()
{
    return *Dialogs().SetupReport;
}

ReportTask &TMainForm::Reports()
{
    if (!m_reportTask) {
        m_reportTask = new ReportTask(this);
        connect(m_reportTask, &ReportTask::progress, this, [this](int done, int total, const QString &what) {
            if (!m_reportProgress || m_reportProgress->wasCanceled())
                return;
            m_reportProgress->setMaximum(total);
            m_reportProgress->setValue(done);
            const QString text = QStringLiteral("%1 (шаг %2 из %3)").arg(what).arg(done + 1).arg(total);
            m_reportProgress->setLabelText(text);
            m_reportProgress->setAccessibleDescription(text);
        });
        connect(m_reportTask, &ReportTask::finished, this, &TMainForm::ReportFinished);
    }
    return *m_reportTask;
}

bool TMainForm::ReportRunning() const
{
    return m_reportTask && m_reportTask->Running();
}

void TMainForm::WaitForReport()
{
    if (m_reportTask)
        m_reportTask->Wait();
}

void TMainForm::ToolButtonReportClick()
{
    if (ReportRunning()) {
        if (m_reportProgress)
            m_reportProgress->raise();
        m_prompter.notice(kReportBusyText, kReportCaptionText);
        return;
    }
    TSetupReport &dialog = SetupReport();
    dialog.ProposeTitle(m_workspace->ProposedReportTitle());
    dialog.ProposeDate(QDate::currentDate());
    // The specimen block of the last report, kept in the working folder; a damaged file is
    // reported and the edits keep what they hold.
    const QString detailsPath = QDir(m_workspace->Paths().ConfigFolder).filePath(kReportDetailsFileName);
    ReportSettings kept = dialog.Values();
    if (const Outcome loaded = LoadReportDetails(detailsPath, kept); !loaded)
        m_prompter.error(loaded.message());
    else
        dialog.SetDetails(kept);
    const ShowDialog<TSetupReport> show = m_showSetupReport ? m_showSetupReport : ExecDialog<TSetupReport>();
    if (!show(dialog))
        return;
    if (const Outcome saved = SaveReportDetails(detailsPath, dialog.Values()); !saved)
        m_prompter.error(saved.message());

    ReportView view;
    // A placeholder stands for a field that could not be read: no field picture is shown.
    // The report has the field's picture at its own size, also when the view holds it reduced.
    if (!m_placeholderShown)
        view.ShownField = m_fieldBitmap.size() == m_fieldSize ? m_fieldBitmap
                                                              : m_fieldPictures->WholePicture(m_fieldBitmapFile.path).image;
    view.FieldMicronsPerPixel = m_fieldMicronsPerPixel;
    view.Percent = m_results->percent();
    view.Markers = m_results->markers()->isChecked();
    // Taken now, on this thread: what the operator changes while the report is composed
    // does not reach it.
    ReportInput input = m_workspace->ReportInputFor(dialog.Values(), view);

    m_reportApplication = m_reportViewer->FindApplication();
    if (m_reportApplication.isEmpty())
        m_prompter.error(kNoReportApplicationText);

    ReportTask &task = Reports();
    const int steps = ReportRunStepCount(input);
    if (!task.Start(std::move(input), m_workspace->Paths().ProgramFolder, QDateTime::currentDateTime()))
        return;
    m_reportProgress = new QProgressDialog(QStringLiteral("Составление отчёта…"), QStringLiteral("Отмена"), 0, steps, this);
    m_reportProgress->setObjectName(QStringLiteral("ReportProgress"));
    m_reportProgress->setWindowTitle(kReportCaptionText);
    m_reportProgress->setAccessibleName(QStringLiteral("Составление отчёта"));
    m_reportProgress->setWindowModality(Qt::NonModal); // the window stays usable meanwhile
    m_reportProgress->setAutoClose(false);
    m_reportProgress->setAutoReset(false);
    m_reportProgress->setMinimumDuration(kProgressDelayMs);
    m_reportProgress->setValue(0);
    connect(m_reportProgress, &QProgressDialog::canceled, this, [this] {
        m_reportTask->Cancel();
        if (m_reportProgress)
            m_reportProgress->setLabelText(QStringLiteral("Отмена…"));
    });
}

void TMainForm::ReportFinished(const ReportTaskResult &result)
{
    if (m_reportProgress) {
        m_reportProgress->hide();
        m_reportProgress->deleteLater();
        m_reportProgress = nullptr;
    }
    ShowDeferredMessages(result.messages, m_prompter);
    const ReportRunResult &run = result.run;
    if (!run.Written)
        return;
    m_fieldMicronsPerPixel = run.FieldMicronsPerPixel;
    if (!m_reportApplication.isEmpty()) {
        if (const Outcome opened = m_reportViewer->Open(run.Path); !opened)
            m_prompter.error(opened.message());
    } else {
        ShowReportSavedNotice(m_prompter, run.Path, m_openFolder);
    }
}

} // namespace gradix
