// The buttons that change the standards, their scales and reference images, and the
// magnification scales of the tool bar: each runs its editor, then brings up to date
// what the change touched.
#include "dialogs/ad_image_form.h"
#include "dialogs/dialog_set.h"
#include "dialogs/kalib_win.h"
#include "dialogs/mst_dialog.h"
#include "dialogs/scale_dialog.h"
#include "dialogs/set_scale_form.h"
#include "dialogs/standart_dialog.h"
#include "editing/magnification_scale_editor.h"
#include "editing/standard_editor.h"
#include "mainwindow/main_form.h"
#include "prompter.h"
#include <QComboBox>
#include <QTableWidget>

namespace gradix {

void TMainForm::CreateDialogs()
{
    m_dialogs = std::make_unique<DialogSet>(this, m_prompter);
    m_standardEditor = std::make_unique<StandardEditor>(m_standard, m_prompter, *m_dialogs->Standart,
                                                        *m_dialogs->Scale);
    m_scaleEditor = std::make_unique<MagnificationScaleEditor>(m_magnificationScales, m_paths.ScalesPath, m_prompter,
                                                               *m_dialogs->Mst);
    m_showAdImage = ExecDialog<TAdImageForm>();
    m_showSetScale = ExecDialog<TSetScaleForm>();
}

void TMainForm::SetDialogShows(const DialogShows &shows)
{
    if (shows.Standart)
        m_standardEditor->SetShowStandartDialog(shows.Standart);
    if (shows.Scale)
        m_standardEditor->SetShowScaleDialog(shows.Scale);
    if (shows.Mst) {
        // "Определить" of the scale dialog and the tool bar's scale buttons show one dialog.
        m_scaleEditor->SetShowDialog(shows.Mst);
        m_dialogs->Scale->SetMstDialog(m_dialogs->Mst, &m_prompter, shows.Mst);
    }
    if (shows.KalibWin)
        m_dialogs->Mst->SetCalibration(&m_prompter, m_dialogs->KalibWin, shows.KalibWin);
    if (shows.KalkMast)
        m_dialogs->KalibWin->SetMeasureDialog(m_dialogs->KalkMast, &m_prompter, shows.KalkMast);
    if (shows.AdImage)
        m_showAdImage = shows.AdImage;
    if (shows.SetScale)
        m_showSetScale = shows.SetScale;
}

// ---------------------------------------------------------------- standards and scales

QStringList TMainForm::ListedStandardNames() const
{
    QStringList names;
    for (int r = 0; r < std::min(m_standardCount, m_satdList->rowCount()); ++r)
        names << CellText(m_satdList, r, 1);
    return names;
}

QString TMainForm::SelectedCellText(QTableWidget *grid, int column) const
{
    return CellText(grid, grid->currentRow(), column);
}

void TMainForm::AddStdButClick()
{
    if (m_standardEditor->AddStandard(ListedStandardNames()) != EditResult::StandardAdded)
        return;
    // The new, empty standard is the loaded one: its row is added and selected.
    const int row = m_standardCount;
    SetGridRowsQuietly(m_satdList, row + 1);
    ++m_standardCount;
    SetCell(m_satdList, row, 0, QString::number(row + 1));
    SetCell(m_satdList, row, 1, m_standard.GetStandardName());
    SetCell(m_satdList, row, 2, m_standard.GetStandardTitle());
    m_satdList->show();
    SelectGridRow(m_satdList, row);
    FillScaleGrid();
    LoadSelectedStandard();
}

void TMainForm::EditStdButClick()
{
    if (m_standardEditor->EditStandard(ListedStandardNames()) != EditResult::StandardEdited)
        return;
    const int row = m_satdList->currentRow();
    if (row < 0)
        return;
    SetCell(m_satdList, row, 1, m_standard.GetStandardName());
    SetCell(m_satdList, row, 2, m_standard.GetStandardTitle());
}

void TMainForm::DelStdButClick()
{
    if (m_standardEditor->DeleteStandard() != EditResult::StandardDeleted)
        return;
    m_standardCount = ListStandards();
    if (m_standardCount > 0) {
        LoadSelectedStandard();
        FillScaleGrid();
        RebuildImageStrip();
    } else {
        // Nothing is loaded any more: the strip and the list no longer offer the deleted
        // standard's references for grading.
        m_standardLoaded = false;
        m_scalList->hide();
        RebuildImageStrip();
        UpdateResults();
    }
    UpdateStandardButtons();
}

void TMainForm::AddScalButClick()
{
    if (m_standardEditor->AddScale() != EditResult::ScaleAdded)
        return;
    FillScaleGrid();
    UpdateStandardButtons();
}

void TMainForm::EditScalButClick()
{
    if (m_standardEditor->EditScale() != EditResult::ScaleEdited)
        return;
    FillScaleGrid();
    // The field is drawn at the length per pixel of the scale's references, which may
    // have changed.
    DrawField(true);
}

void TMainForm::RemScalButClick()
{
    if (m_standardEditor->RemoveScale() != EditResult::ScaleDeleted)
        return;
    FillScaleGrid();
    RebuildImageStrip();
    UpdateStandardButtons();
    // Another scale is current now: its results, and its references' length per pixel.
    UpdateResults();
    DrawField(true);
}

void TMainForm::SetImageButtonClick()
{
    if (!RunReferenceImages(*m_dialogs->AdImage, m_standard, m_prompter, SelectedCellText(m_satdList, 2),
                            SelectedCellText(m_scalList, 3), m_showAdImage))
        return;
    RebuildImageStrip();
}

// ---------------------------------------------------------------- magnification scales

void TMainForm::AddScaleClick()
{
    const std::optional<int> item = m_scaleEditor->AddScaleClick(m_mastList->currentIndex());
    if (!item)
        return;
    FillMastList(*item);
    DrawField(true);
}

void TMainForm::EditScaleClick()
{
    const std::optional<int> item = m_scaleEditor->EditScaleClick(m_mastList->currentIndex());
    if (!item)
        return;
    FillMastList(*item);
    DrawField(true);
}

void TMainForm::RemScaleClick()
{
    const std::optional<int> item = m_scaleEditor->RemScaleClick(m_mastList->currentIndex());
    if (!item)
        return;
    FillMastList(*item);
    DrawField(true);
}

} // namespace gradix
