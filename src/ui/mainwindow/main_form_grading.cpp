// Grading by comparison: the reference view, "Назначить" and the value column.
#include "formats/atomic_file.h"
#include "formats/image_io.h"
#include "mainwindow/main_form.h"
#include "mainwindow/reference_strip.h"
#include "mainwindow/scaled_image_view.h"
#include "measure/view_geometry.h"
#include "project/grading.h"
#include "prompter.h"
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

namespace gradix {

void TMainForm::ShowReferenceFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_referenceShown = false;
        m_sImage->ClearPicture();
        return;
    }
    QString error;
    QImage picture = LoadImageFile(path, &error);
    if (picture.isNull()) {
        if (error.isEmpty())
            error = QStringLiteral("Файл %1 не является изображением.").arg(quotedFileName(path));
        m_prompter.error(error);
        m_referenceShown = false;
        m_sImage->ClearPicture();
        return;
    }
    m_referenceBitmap = std::move(picture);
    m_referenceShown = true;
    DrawReference(true);
    DrawField(false);
}

void TMainForm::DrawReference(bool centre)
{
    if (m_referenceBitmap.isNull())
        return;
    QScrollBar *horizontal = m_referencePanel->horizontalScrollBar();
    QScrollBar *vertical = m_referencePanel->verticalScrollBar();
    const int rememberedX = horizontal->value();
    const int rememberedY = vertical->value();
    horizontal->setValue(0);
    vertical->setValue(0);

    const ReferenceView view = ComputeReferenceView(m_referencePanel->width(), m_referencePanel->height(),
                                                    m_referenceBitmap.width(), m_referenceBitmap.height(), m_zoomFactor);
    if (!(view.fit > 0.0f))
        return; // no room for the view yet (the window is being laid out)
    m_referenceFit = view.fit;
    m_sImage->resize(view.width, view.height);
    // A missing current reference keeps the previous picture for the fit only.
    if (m_referenceShown)
        m_sImage->SetPicture(m_referenceBitmap);
    else
        m_sImage->ClearPicture();

    const AxisPlacement x = CentreAxis(m_referencePanel->viewport()->width(), view.width, centre, rememberedX);
    const AxisPlacement y = CentreAxis(m_referencePanel->viewport()->height(), view.height, centre, rememberedY);
    horizontal->setValue(x.scrollPosition);
    vertical->setValue(y.scrollPosition);
}

QStringList TMainForm::CurrentReferenceNames() const
{
    return m_stripNames;
}

int TMainForm::ImageButtonCount() const
{
    return m_scrollBut->Count();
}

int TMainForm::ChosenReferenceIndex() const
{
    const int item = m_imageList->currentIndex();
    if (item < 0 || item >= int(m_imageListPositions.size()))
        return -1;
    return m_imageListPositions[size_t(item)];
}

bool TMainForm::ProjectMatchesStandard() const
{
    return gradix::ProjectMatchesStandard(m_fields->GetProjectStandardName(), m_standard.GetStandardName());
}

bool TMainForm::ConfirmStandardChange()
{
    if (!ProjectMatchesStandard()) {
        if (!m_prompter.question(StandardChangeQuestion(m_fields->GetProjectStandardName(), m_standard.GetStandardName()),
                                 StandardChangeCaption()))
            return false;
        m_fields->ClearAllValues();
        FillValueColumn();
    }
    if (!m_fields->SetProjectStandardName(m_standard.GetStandardName())) {
        m_prompter.error(QStringLiteral("Имя стандарта «%1» нельзя сохранить в проекте.").arg(m_standard.GetStandardName()));
        return false;
    }
    return true;
}

void TMainForm::FillValueColumn()
{
    const QStringList texts = ValueColumnTexts(*m_fields, m_standard.GetCurrentScaleIndex(), CurrentReferenceNames(),
                                               ImageButtonCount() > 0 && ProjectMatchesStandard());
    const int rows = std::min(m_fieldCount, int(texts.size()));
    for (int i = 0; i < rows; ++i)
        SetCell(m_listIm, i, 2, texts.at(i));
    for (int i = rows; i < m_fieldCount; ++i)
        SetCell(m_listIm, i, 2, QStringLiteral("-"));
}

void TMainForm::UpdateSetBall()
{
    m_setBall->setEnabled(m_fieldCount >= 1 && ImageButtonCount() >= 1);
}

void TMainForm::SetBallClick()
{
    if (m_fieldCount <= 0 || ImageButtonCount() <= 0)
        return;
    if (!ConfirmStandardChange())
        return;
    int scale = 0;
    int image = 0;
    m_standard.GetCurrentIndices(scale, image);
    m_fields->SetValue(scale, uint8_t(image + 1));
    const int row = std::max(0, m_listIm->currentRow());
    SetCell(m_listIm, row, 2, ValueText(image + 1, CurrentReferenceNames()));
    UpdateResults();
    if (row < m_listIm->rowCount() - 1) {
        SelectGridRow(m_listIm, row + 1);
        m_fields->SetCurrentField(row + 1);
        ShowFieldFile(m_fields->GetCurrentFieldPath());
    }
    KeepProject();
}

void TMainForm::ShowFirstField()
{
    if (m_listIm->isHidden() || m_fieldCount <= 0)
        return;
    SelectGridRow(m_listIm, 0);
    m_fields->SetCurrentField(0);
    ShowFieldFile(m_fields->GetCurrentFieldPath());
}

} // namespace gradix
