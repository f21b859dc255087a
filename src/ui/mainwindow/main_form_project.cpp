// The project file and the commands of the results page.
#include "formats/atomic_file.h"
#include "formats/file_names.h"
#include "mainwindow/main_form.h"
#include "mainwindow/reference_strip.h"
#include "mainwindow/scaled_image_view.h"
#include "measure/scale_matching.h"
#include "project/save_name.h"
#include "project/scale_results.h"
#include "prompter.h"
#include "results/results_panel.h"
#include "workspace/zoom_levels.h"
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace gradix {

namespace {
const QString kProjectFilter = QStringLiteral("Файл проекта (*.gwb)");
}

Outcome TMainForm::SaveProject(const QString &path)
{
    ProjectHeader &header = m_fields->Header();
    header.FieldCount = m_fields->Count();
    header.ScaleIndex = m_standard.GetCurrentScaleIndex();
    header.CurrentField = std::max(0, m_listIm->currentRow());
    header.ImageIndex = ChosenReferenceIndex();
    double pixelSize = 1.0;
    int unit = 0;
    m_standard.GetScaleCalibration(pixelSize, unit);
    header.PixelSize = pixelSize;
    header.Unit = unit;
    header.ZoomIndex = m_comboDiop->currentIndex();
    return m_fields->SaveToFile(path);
}

bool TMainForm::LoadProject(const QString &path)
{
    // Read into a container of its own first: a refused file changes nothing.
    auto loaded = std::make_unique<FieldContainer>();
    bool missing = false;
    const Outcome read = loaded->LoadFromFile(path, &missing);
    if (!read) {
        if (missing) {
            ShowFieldControls(false);
            return false;
        }
        m_prompter.error(read.message());
        return false;
    }
    ShowFieldControls(false);
    m_fields = std::move(loaded);
    const ProjectHeader header = m_fields->Header();

    int standardRow = -1;
    for (int r = 0; r < m_standardCount && r < m_satdList->rowCount(); ++r) {
        const QTableWidgetItem *item = m_satdList->item(r, 1);
        if (item && !header.StandardName.isEmpty() && item->text() == header.StandardName) {
            standardRow = r;
            break;
        }
    }

    if (header.ZoomIndex >= 0 && header.ZoomIndex < ZoomItemCount) {
        const QSignalBlocker blocker(m_comboDiop);
        m_comboDiop->setCurrentIndex(header.ZoomIndex);
    }
    SetZoom(header.ZoomIndex);

    {
        const QSignalBlocker blocker(m_mastList);
        m_mastList->setCurrentIndex(MatchMagnificationScaleItem(m_magnificationScales, header.PixelSize, header.Unit,
                                                                m_mastList->currentIndex()));
    }

    m_fieldCount = 0;
    SetGridRowsQuietly(m_listIm, 0);
    const int count = m_fields->Count();
    SetGridRowsQuietly(m_listIm, count);
    for (int q = 0; q < count; ++q) {
        SetCell(m_listIm, q, 0, QString::number(q + 1));
        SetCell(m_listIm, q, 1, QFileInfo(m_fields->GetFieldPath(q)).fileName());
        SetCell(m_listIm, q, 2, QStringLiteral("-"));
    }
    m_fieldCount = count;
    if (count > 0) {
        const int current = std::clamp(m_fields->Current(), 0, count - 1);
        SelectGridRow(m_listIm, current);
        m_fields->SetCurrentField(m_listIm->currentRow());
        ShowFieldFile(m_fields->GetCurrentFieldPath());
        ShowFieldControls(true);
    }

    if (standardRow >= 0) {
        SelectGridRow(m_satdList, standardRow);
        const Outcome safe = CheckItemName(header.StandardName, StandardContainer::NameField, QStringLiteral("стандарта"));
        if (!safe) {
            m_prompter.error(safe.message());
        } else {
            QString error;
            if (m_standard.LoadStandard(m_standard.Folder() + header.StandardName + QStringLiteral(".stn"), &error))
                m_standardLoaded = true;
            else if (!error.isEmpty())
                m_prompter.error(error);
        }
        m_standard.SetCurrentScale(header.ScaleIndex);
        FillScaleGrid();
        RebuildImageStrip();
        UpdateResults();
        if (header.ImageIndex >= 0 && header.ImageIndex < ImageButtonCount()) {
            {
                const QSignalBlocker blocker(m_imageList);
                const auto it =
                    std::find(m_imageListPositions.begin(), m_imageListPositions.end(), int(header.ImageIndex));
                if (it != m_imageListPositions.end())
                    m_imageList->setCurrentIndex(int(it - m_imageListPositions.begin()));
            }
            m_scrollBut->Press(header.ImageIndex);
            m_standard.SetCurrentImage(header.ImageIndex);
        }
        ShowReferenceFile(m_standard.GetImagePath());
        if (count > 0) {
            FillValueColumn();
            UpdateSetBall();
        }
    } else {
        UpdateResults();
    }
    return true;
}

void TMainForm::UpdateResults()
{
    m_pendingResults = std::make_unique<ScaleResults>(
        ComputeScaleResults(*m_fields, m_standard, m_results->percent(), ProjectMatchesStandard()));
    // Redrawing a histogram of a hundred bars takes longer than the rest of a click; while
    // the page is out of sight it is redrawn when it comes into view.
    if (isVisible() && m_analizMode->currentWidget() == m_dataMode)
        FlushResults();
}

void TMainForm::FlushResults()
{
    if (!m_pendingResults)
        return;
    const std::unique_ptr<ScaleResults> results = std::move(m_pendingResults);
    m_results->ShowResults(*results);
}

ResultsPanel &TMainForm::Results()
{
    FlushResults();
    return *m_results;
}

void TMainForm::ProcentClick()
{
    UpdateResults();
}

void TMainForm::ClearButtonClick()
{
    const int rows = m_listIm->rowCount();
    if (!m_prompter.question(QStringLiteral("Удалить все данные по шкале?"), QStringLiteral("Очистка данных")))
        return;
    int scale = 0;
    int image = 0;
    m_standard.GetCurrentIndices(scale, image);
    m_fields->ClearScaleValues(scale);
    for (int i = 0; i < rows; ++i)
        SetCell(m_listIm, i, 2, QStringLiteral("-"));
    UpdateResults();
    KeepProject();
}

void TMainForm::SaveButtonClick()
{
    const QString suggested =
        QDir(m_paths.GWBaseFolder).filePath(SuggestedProjectName(QDate::currentDate(), m_saveCounter));
    const QString path =
        m_prompter.saveFile(QStringLiteral("Сохранение проекта"), suggested, kProjectFilter, QStringLiteral("gwb"));
    if (path.isEmpty())
        return;
    const Outcome written = SaveProject(path);
    if (!written) {
        m_prompter.error(written.message());
        return;
    }
    ++m_saveCounter;
}

void TMainForm::LoadButtonClick()
{
    const QString path = m_prompter.openFile(QStringLiteral("Открытие проекта"), m_paths.GWBaseFolder, kProjectFilter);
    if (path.isEmpty())
        return;
    LoadProject(path);
}

} // namespace gradix
