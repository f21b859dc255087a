// The automatic report: the settings dialog, then the composer and the viewer of the core.
#include "dialogs/dialog_set.h"
#include "dialogs/setup_report.h"
#include "mainwindow/main_form.h"
#include "report/report_composer.h"
#include "report/report_run.h"
#include "results/results_panel.h"

#include <QCheckBox>
#include <QDateTime>

namespace gradix {

TSetupReport &TMainForm::SetupReport()
{
    return *m_dialogs->SetupReport;
}

void TMainForm::ToolButtonReportClick()
{
    TSetupReport &dialog = SetupReport();
    dialog.ProposeTitle(m_workspace->ProposedReportTitle());
    const ShowDialog<TSetupReport> show = m_showSetupReport ? m_showSetupReport : ExecDialog<TSetupReport>();
    if (!show(dialog))
        return;

    ReportView view;
    // A placeholder stands for a field that could not be read: no field picture is shown.
    if (!m_placeholderShown)
        view.ShownField = m_fieldBitmap;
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
