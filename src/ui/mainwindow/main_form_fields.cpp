// The field list and the field view: opening and closing field pictures, choosing the
// current field, the zoom, and drawing the field at the reference's length per pixel.
#include "formats/atomic_file.h"
#include "formats/image_io.h"
#include "mainwindow/main_form.h"
#include "mainwindow/scaled_image_view.h"
#include "measure/length_unit.h"
#include "measure/scale_bar_painter.h"
#include "measure/view_geometry.h"
#include "prompter.h"
#include "results/results_panel.h"
#include "workspace/zoom_levels.h"
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>

namespace gradix {

namespace {

const QString kImageFilter = QStringLiteral(
    "All (*.jpg *.jpeg *.bmp);;Bitmaps (*.bmp);;JPG files (*.jpg);;JPEG files (*.jpeg)");

} // namespace

void TMainForm::AddButtonClick()
{
    const QStringList files =
        m_prompter.openFiles(QStringLiteral("Открыть изображение"), m_paths.ImageFolder, kImageFilter);
    if (files.isEmpty())
        return;
    const int firstAdded = m_fieldCount;
    int added = 0;
    for (const QString &path : files) {
        if (m_fieldCount >= FieldContainer::MaxFields)
            break;
        if (AddFieldWithRow(path))
            ++added;
    }
    if (added == 0)
        return;
    // Each new row is selected in turn; only the first added one stays current and is
    // shown, so the pictures in between need not be decoded.
    {
        const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
        m_listIm->setCurrentCell(m_fieldCount - 1, 0);
    }
    SelectGridRow(m_listIm, firstAdded);
    m_fields->SetCurrentField(firstAdded);
    ShowFieldFile(m_fields->GetCurrentFieldPath());
    ShowFieldControls(true);
    UpdateSetBall();
    KeepProject();
}

bool TMainForm::AddFieldWithRow(const QString &path)
{
    if (!m_fields->AddField(path)) {
        m_prompter.error(QStringLiteral("Файл %1 не добавлен: его путь нельзя сохранить в проекте "
                                        "(слишком длинный или содержит недопустимые символы).")
                             .arg(quotedFileName(path)));
        return false;
    }
    AppendFieldRow(path);
    return true;
}

void TMainForm::AppendFieldRow(const QString &path)
{
    const int row = m_fieldCount;
    SetGridRowsQuietly(m_listIm, row + 1);
    SetCell(m_listIm, row, 0, QString::number(row + 1));
    SetCell(m_listIm, row, 1, QFileInfo(path).fileName());
    SetCell(m_listIm, row, 2, QStringLiteral("-"));
    ++m_fieldCount;
}

void TMainForm::AddFieldFile(const QString &path)
{
    if (!QFileInfo::exists(path) || m_fieldCount >= FieldContainer::MaxFields)
        return;
    if (!AddFieldWithRow(path))
        return;
    {
        const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
        m_listIm->setCurrentCell(m_fieldCount - 1, 0);
    }
    ShowFieldFile(path);
    ShowFieldControls(true);
    KeepProject();
}

void TMainForm::RemButtonClick()
{
    if (m_fieldCount <= 0)
        return;
    int row = std::max(0, m_listIm->currentRow()); // 0-based: the selected row less one
    m_fields->SetCurrentField(row);
    m_fields->RemoveCurrentField();
    {
        const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
        m_listIm->removeRow(row);
        for (int i = row; i < m_listIm->rowCount(); ++i)
            SetCell(m_listIm, i, 0, QString::number(i + 1));
    }
    --m_fieldCount;
    if (m_fieldCount > 0) {
        if (row > 0)
            --row;
        SelectGridRow(m_listIm, row);
        m_fields->SetCurrentField(row);
        ShowFieldFile(m_fields->GetCurrentFieldPath());
    } else {
        ShowFieldControls(false);
    }
    UpdateSetBall();
    UpdateResults();
    KeepProject();
}

void TMainForm::RemAllButtonClick()
{
    if (!m_prompter.question(QStringLiteral("Закрыть все изображения?"), QStringLiteral("Очистка изображений")))
        return;
    m_fieldCount = 0;
    SetGridRowsQuietly(m_listIm, 0);
    ShowFieldControls(false);
    m_fields->Reset();
    UpdateResults();
    m_setBall->setEnabled(false);
    KeepProject();
}

void TMainForm::ListImClick()
{
    const int row = m_listIm->currentRow();
    if (row < 0 || row >= m_fieldCount)
        return;
    m_fields->SetCurrentField(row);
    ShowFieldFile(m_fields->GetCurrentFieldPath());
}

QImage TMainForm::MakePlaceholder() const
{
    QImage placeholder(256, 256, QImage::Format_RGB32);
    placeholder.fill(QColor(236, 236, 236));
    QPainter painter(&placeholder);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(170, 170, 170), 2));
    painter.drawRect(QRectF(1, 1, 254, 254));
    painter.drawLine(QPointF(1, 1), QPointF(255, 255));
    painter.drawLine(QPointF(255, 1), QPointF(1, 255));
    return placeholder;
}

bool TMainForm::ShowFieldFile(const QString &path)
{
    // The previous picture (tens of megabytes for a camera field) is given back to the
    // system off the UI thread, once the view has let go of it.
    QImage previous = m_fieldBitmap;
    const QFileInfo info(path);
    const bool exists = info.isFile();
    const bool sameFile = exists && path == m_fieldBitmapPath && info.size() == m_fieldBitmapSize
        && info.lastModified() == m_fieldBitmapModified && !m_fieldBitmap.isNull();
    if (sameFile) {
        // The picture in memory is this unchanged file: nothing to decode again.
    } else if (exists) {
        QString error;
        QImage picture = LoadImageFile(path, &error);
        m_fieldBitmapPath = path;
        m_fieldBitmapSize = info.size();
        m_fieldBitmapModified = info.lastModified();
        if (picture.isNull()) {
            if (error.isEmpty())
                error = QStringLiteral("Файл %1 не является изображением.").arg(quotedFileName(path));
            m_prompter.error(error);
            m_imInfo->setText(QStringLiteral("Файл не прочитан"));
            m_fieldBitmap = MakePlaceholder();
            m_placeholderShown = true;
        } else {
            m_imInfo->setText(QStringLiteral("Изображение"));
            m_fieldBitmap = std::move(picture);
            m_placeholderShown = false;
        }
    } else {
        m_fieldBitmapPath.clear();
        m_imInfo->setText(QStringLiteral("Файл не найден"));
        m_fieldBitmap = MakePlaceholder();
        m_placeholderShown = true;
    }
    if (sameFile)
        m_imInfo->setText(m_placeholderShown ? QStringLiteral("Файл не прочитан") : QStringLiteral("Изображение"));
    DrawField(true);
    if (!previous.isNull() && previous.cacheKey() != m_fieldBitmap.cacheKey() && m_image->Picture().cacheKey() != previous.cacheKey())
        QThreadPool::globalInstance()->start([released = std::move(previous)]() mutable { released = QImage(); });
    return exists;
}

void TMainForm::ShowFieldControls(bool show)
{
    m_listIm->setVisible(show);
    if (!show) {
        m_image->ClearPicture();
        m_image->resize(0, 0);
    }
    m_remButton->setEnabled(show);
    m_remAllButton->setEnabled(show);
    m_results->setFieldButtonsEnabled(show);
    UpdateSetBall();
}

void TMainForm::SetZoom(int index)
{
    m_zoomFactor = ZoomFactorForItem(index, m_zoomFactor);
}

void TMainForm::ComboDiopChange(int index)
{
    SetZoom(index);
    DrawReference(true);
    DrawField(true);
}

void TMainForm::MastListChange(int)
{
    DrawField(true);
}

int TMainForm::CurrentMagnificationScale() const
{
    const int item = m_mastList->currentIndex();
    if (item < 1 || item > std::clamp(m_magnificationScales.Count, 0, MagnificationScaleTable::MaxScales))
        return -1;
    return item - 1;
}

void TMainForm::DrawField(bool centre)
{
    const int scaleIndex = CurrentMagnificationScale();
    QScrollBar *horizontal = m_scrollImage->horizontalScrollBar();
    QScrollBar *vertical = m_scrollImage->verticalScrollBar();
    const int rememberedX = horizontal->value();
    const int rememberedY = vertical->value();
    // A line being measured is gone with the redraw.
    m_image->SetMarkLine(std::nullopt);
    if (m_fieldBitmap.isNull() || m_fieldCount <= 0)
        return;
    horizontal->setValue(0);
    vertical->setValue(0);

    double referencePixel = 1.0;
    int referenceUnit = 0;
    m_standard.GetScaleCalibration(referencePixel, referenceUnit);

    FieldViewInput input;
    input.fieldWidth = m_fieldBitmap.width();
    input.fieldHeight = m_fieldBitmap.height();
    input.hasMagnificationScale = scaleIndex >= 0;
    input.hasGradingScale = m_standard.GetScaleCount() > 0;
    if (scaleIndex >= 0) {
        const MagnificationScale &scale = m_magnificationScales.Scales[size_t(scaleIndex)];
        input.fieldLength = ToMetres(float(scale.PixelSize), scale.Unit);
    }
    input.refLength = ToMetres(float(referencePixel), referenceUnit);
    input.lineTool = m_toolMode == 1;
    input.zoomFactor = m_zoomFactor;
    input.referenceFit = m_referenceFit;
    input.divisionValue = m_scaleBarSettings.DivisionValue;
    input.divisionUnit = m_scaleBarSettings.DivisionUnit;
    const FieldView view = ComputeFieldView(input);
    m_fieldMicronsPerPixel = view.fieldMicronsPerPixel;

    if (view.tooLarge) {
        m_prompter.notice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                          QStringLiteral("Предупреждение"));
        const QSignalBlocker blocker(m_mastList);
        m_mastList->setCurrentIndex(0);
    }

    m_image->resize(view.width, view.height);
    if (m_placeholderShown)
        m_scaleBarVisible = false;
    m_toolButton3->setChecked(m_scaleBarVisible);
    if (m_scaleBarVisible) {
        // Laid over the picture as the view shows it, at the view's size, so a division
        // spans `step` view pixels; painted with the part in sight only.
        const int kind = m_scaleBarSettings.Kind;
        const QColor colour = m_scaleBarSettings.Color();
        const float division = view.barDivision;
        const float pixelLength = view.screenLength;
        const QString valueText = FormatFixed(m_scaleBarSettings.DivisionValue, 2);
        const QString unitText = UnitLabel(m_scaleBarSettings.DivisionUnit);
        m_image->SetOverlay([=](QPainter &painter, const QSize &whole, const QRect &part) {
            PaintScaleBar(painter, whole, part, kind, division, pixelLength, colour, valueText, unitText);
        });
    } else {
        m_image->SetOverlay({});
    }
    m_image->SetPicture(m_fieldBitmap);

    // A picture smaller than the view is centred by the scroll box itself (its alignment).
    const AxisPlacement x = CentreAxis(m_scrollImage->viewport()->width(), view.width, centre, rememberedX);
    const AxisPlacement y = CentreAxis(m_scrollImage->viewport()->height(), view.height, centre, rememberedY);
    horizontal->setValue(x.scrollPosition);
    vertical->setValue(y.scrollPosition);
}

} // namespace gradix
