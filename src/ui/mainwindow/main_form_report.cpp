// The automatic report: the settings dialog, then the composer and the viewer of the core.
#include "dialogs/dialog_set.h"
#include "dialogs/setup_report.h"
#include "mainwindow/main_form.h"
#include "report/report_composer.h"
#include "report/report_run.h"
#include "results/results_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QTableWidget>

namespace gradix {

TSetupReport &TMainForm::SetupReport()
{
    return *m_dialogs->SetupReport;
}

QString TMainForm::ProposedReportTitle() const
{
    const int row = m_satdList->currentRow();
    if (row < 0 || row >= m_standardCount)
        return QString();
    return CellText(m_satdList, row, 1) + QLatin1Char(' ') + CellText(m_satdList, row, 2);
}

ReportInput TMainForm::CollectReportInput() const
{
    ReportInput input;
    input.Standard = &m_standard;
    input.Fields = m_fields.get();
    input.ProjectMatchesStandard = ProjectMatchesStandard();
    const int scaleRow = m_scalList->currentRow();
    input.SelectedScale = scaleRow >= 0 ? scaleRow : m_standard.GetCurrentScaleIndex();
    for (int r = 0; r < m_fieldCount && r < m_listIm->rowCount(); ++r)
        input.FieldRows.push_back({CellText(m_listIm, r, 0), CellText(m_listIm, r, 1)});
    input.SelectedFieldRow = m_listIm->currentRow();
    const int magnification = CurrentMagnificationScale();
    if (magnification >= 0)
        input.CurrentMagnificationScale = m_magnificationScales.Scales[size_t(magnification)];
    input.ScaleBar = m_scaleBarSettings;
    input.ScaleBarVisible = m_scaleBarVisible;
    // A placeholder stands for a field that could not be read: no field picture is shown.
    if (m_fieldCount > 0 && !m_placeholderShown)
        input.FieldBitmap = m_fieldBitmap;
    input.FieldMicronsPerPixel = m_fieldMicronsPerPixel;
    input.Percent = m_results->percent();
    input.Markers = m_results->markers()->isChecked();
    return input;
}

void TMainForm::ToolButtonReportClick()
{
    TSetupReport &dialog = SetupReport();
    dialog.ProposeTitle(ProposedReportTitle());
    const ShowDialog<TSetupReport> show = m_showSetupReport ? m_showSetupReport : ExecDialog<TSetupReport>();
    if (!show(dialog))
        return;

    ReportInput input = CollectReportInput();
    input.Settings = dialog.Values();
    const ReportRunResult run =
        RunReport(input, m_paths.ProgramFolder, QDateTime::currentDateTime(), m_prompter, *m_reportViewer);
    if (run.Written)
        m_fieldMicronsPerPixel = run.FieldMicronsPerPixel;
}

} // namespace gradix
