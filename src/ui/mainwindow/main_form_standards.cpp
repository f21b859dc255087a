// The standards and scales grids and the reference strip with its list.
#include "formats/atomic_file.h"
#include "formats/file_names.h"
#include "mainwindow/main_form.h"
#include "mainwindow/reference_strip.h"
#include "prompter.h"
#include <QComboBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace gradix {

int TMainForm::ListStandards()
{
    QStringList skipped;
    const std::vector<StandardListEntry> entries = m_standard.ListStandards(&skipped);
    if (!skipped.isEmpty())
        m_prompter.error(skipped.join(QLatin1Char('\n')));
    const int n = int(entries.size());
    SetGridRowsQuietly(m_satdList, n);
    for (int r = 0; r < n; ++r) {
        SetCell(m_satdList, r, 0, QString::number(r + 1));
        SetCell(m_satdList, r, 1, entries[size_t(r)].Name);
        SetCell(m_satdList, r, 2, entries[size_t(r)].Title);
    }
    m_satdList->setVisible(n > 0);
    if (n > 0)
        SelectGridRow(m_satdList, 0);
    return n;
}

void TMainForm::LoadSelectedStandard()
{
    const QString name = SelectedCellText(m_satdList, 1);
    bool loaded = false;
    // The name comes from a file's header and becomes a file name: one path component only.
    const Outcome safe = CheckItemName(name, StandardContainer::NameField, QStringLiteral("стандарта"));
    if (!safe) {
        m_prompter.error(safe.message());
    } else {
        QString error;
        loaded = m_standard.LoadStandard(m_standard.Folder() + name + QStringLiteral(".stn"), &error);
        if (loaded)
            m_standardLoaded = true;
        else if (!error.isEmpty())
            m_prompter.error(error);
    }
    if (!loaded && m_standardLoaded) {
        // The standard still loaded keeps its row selected, so that the row always names
        // the standard the grids, the strip and the editing buttons act on.
        for (int r = 0; r < m_satdList->rowCount(); ++r) {
            const QTableWidgetItem *other = m_satdList->item(r, 1);
            if (other && other->text() == m_standard.GetStandardName()) {
                const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
                m_satdList->setCurrentCell(r, 0);
                break;
            }
        }
    }
    FillScaleGrid();
    RebuildImageStrip();
    UpdateStandardButtons();
}

void TMainForm::FillScaleGrid()
{
    const int count = m_standard.GetScaleCount();
    if (count <= 0) {
        m_scalList->hide();
        return;
    }
    SetGridRowsQuietly(m_scalList, count);
    for (int i = 0; i < count; ++i) {
        SetCell(m_scalList, i, 0, QString::number(i + 1));
        SetCell(m_scalList, i, 1, m_standard.GetScaleName(i));
        SetCell(m_scalList, i, 2, QString::number(m_standard.GetMagnification(i)));
        SetCell(m_scalList, i, 3, m_standard.Scale(i).Title);
    }
    SelectGridRow(m_scalList, m_standard.GetCurrentScaleIndex());
    m_scalList->show();
}

void TMainForm::SatdListClick()
{
    LoadSelectedStandard();
    DrawField(true);
    ShowFirstField();
}

void TMainForm::ScalListClick()
{
    m_standard.SetCurrentScale(m_scalList->currentRow());
    RebuildImageStrip();
    UpdateResults();
    UpdateStandardButtons();
    DrawField(true);
    ShowFirstField();
}

void TMainForm::UpdateStandardButtons()
{
    m_setImageButton->setEnabled(false);
    if (m_standardLoaded && m_standardCount > 0) {
        m_addScalBut->setEnabled(true);
        m_editStdBut->setEnabled(true);
        UpdateScaleButtons();
        if (m_standard.GetScaleCount() > 0)
            m_setImageButton->setEnabled(true);
    } else {
        m_editStdBut->setEnabled(false);
        m_addScalBut->setEnabled(false);
        m_remScalBut->setEnabled(false);
        m_hasScales = false;
    }
    m_delStdBut->setEnabled(m_standardCount > 0);
    m_addStdBut->setEnabled(true);
    m_editScalBut->setEnabled(true);
}

void TMainForm::UpdateScaleButtons()
{
    const int count = m_standard.GetScaleCount();
    m_hasScales = count > 0;
    m_remScalBut->setEnabled(count > 0);
    // From 49 scales on no scale is added (49, not 50).
    m_addScalBut->setEnabled(count < StandardContainer::MaxScales - 1);
}

void TMainForm::RebuildImageStrip()
{
    const int scale = m_standard.GetCurrentScaleIndex();
    const int count = m_standard.GetScaleCount() > 0 ? std::clamp(m_standard.GetImageCount(scale), 0,
                                                                   StandardContainer::MaxImages)
                                                     : 0;
    int scaleIndex = 0;
    int current = 0;
    m_standard.GetCurrentIndices(scaleIndex, current);

    QStringList paths;
    m_stripNames.clear();
    for (int j = 0; j < count; ++j) {
        paths << m_standard.GetImagePathAt(scale, j);
        m_stripNames << m_standard.GetImageName(scale, j);
    }
    // Decoded in parallel; the buttons and the list are still made in index order.
    const std::vector<StripGlyph> glyphs = m_thumbnails.Glyphs(paths);
    m_scrollBut->Rebuild(glyphs, m_stripNames);
    {
        const QSignalBlocker blocker(m_imageList);
        m_imageList->clear();
        m_imageListPositions.clear();
        for (int j = 0; j < count; ++j) {
            if (!glyphs[size_t(j)].exists)
                continue;
            m_imageList->addItem(m_stripNames.at(j));
            m_imageListPositions.push_back(j);
        }
        if (count > 0) {
            const auto it = std::find(m_imageListPositions.begin(), m_imageListPositions.end(), current);
            m_imageList->setCurrentIndex(it == m_imageListPositions.end() ? -1
                                                                          : int(it - m_imageListPositions.begin()));
            m_standard.SetCurrentImage(current);
            m_scrollBut->Press(current);
        }
    }
    ShowReferenceFile(m_standard.GetImagePath());
    UpdateSetBall();
    FillValueColumn();
}

void TMainForm::ImageButtonClick(int)
{
    const int k = m_scrollBut->PressedIndex();
    m_standard.SetCurrentImage(k);
    {
        const QSignalBlocker blocker(m_imageList);
        const auto it = std::find(m_imageListPositions.begin(), m_imageListPositions.end(), k);
        m_imageList->setCurrentIndex(it == m_imageListPositions.end() ? -1 : int(it - m_imageListPositions.begin()));
    }
    ShowReferenceFile(m_standard.GetImagePath());
}

void TMainForm::ImageListChange(int item)
{
    if (item < 0 || item >= int(m_imageListPositions.size()))
        return;
    const int k = m_imageListPositions[size_t(item)];
    m_scrollBut->Press(k);
    m_standard.SetCurrentImage(k);
    ShowReferenceFile(m_standard.GetImagePath());
}

} // namespace gradix
