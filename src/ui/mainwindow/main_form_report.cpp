// The automatic report: the settings dialog, then the composer and the viewer of the core.
#include "dialogs/dialog_set.h"
#include "dialogs/setup_report.h"
#include "mainwindow/main_form.h"
#include "prompter.h"
#include "report/report_composer.h"
#include "report/report_run.h"
#include "results/results_panel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>

namespace gradix {

TSetupReport &TMainForm::SetupReport()
{
    return *m_dialogs->SetupReport;
}

void TMainForm::ToolButtonReportClick()
{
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
                                                              : m_fieldPictures->WholePicture(m_fieldBitmapPath).image;
    view.FieldMicronsPerPixel = m_fieldMicronsPerPixel;
    view.Percent = m_results->percent();
    view.Markers = m_results->markers()->isChecked();
    const ReportInput input = m_workspace->ReportInputFor(dialog.Values(), view);
    const ReportRunResult run = RunReport(input, m_workspace->Paths().ProgramFolder, QDateTime::currentDateTime(),
                                          m_prompter, *m_reportViewer);
    if (run.Written)
        m_fieldMicronsPerPixel = run.FieldMicronsPerPixel;
}

} // namespace gradix
