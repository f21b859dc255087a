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
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QThreadPool>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

namespace gradix {

namespace {

const QString kImageFilter = QStringLiteral(
    "All (*.jpg *.jpeg *.bmp);;Bitmaps (*.bmp);;JPG files (*.jpg);;JPEG files (*.jpeg)");

} // namespace

void TMainForm::AddButtonClick()
{
    const QStringList files = m_prompter.openFiles(
        QStringLiteral("Открыть изображение"),
        m_dialogFolders.StartFolder(FileDialogKind::AddFields, m_workspace->Paths().ImageFolder), kImageFilter);
    if (files.isEmpty())
        return;
    m_dialogFolders.Remember(FileDialogKind::AddFields, files.first());
    m_workspace->AddFieldFiles(files);
}

void TMainForm::AddFieldFile(const QString &path)
{
    if (const Outcome added = m_workspace->AddFieldFile(path); !added)
        m_prompter.error(added.message());
}

void TMainForm::RemButtonClick()
{
    if (!m_remButtonPress.Accept(QApplication::doubleClickInterval()))
        return;
    m_workspace->RemoveCurrentField();
}

void TMainForm::RemAllButtonClick()
{
    m_workspace->RemoveAllFields();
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
    // The previous picture (tens of megabytes for a camera field at its own size) is given
    // back off the UI thread, once the view and the held pictures have let go of it.
    if (PicturesWait()) {
        ShowPicturesAfterFirstPaint();
        return QFileInfo(path).isFile();
    }
    QImage previous = m_fieldBitmap;
    const QFileInfo info(path);
    const bool exists = info.isFile();
    const FileVersion version(path, info);
    const bool sameFile = exists && version == m_fieldBitmapFile && !m_fieldBitmap.isNull();
    if (sameFile) {
        // The picture in memory is this unchanged file: nothing to decode again.
    } else if (exists) {
        m_fieldPictures->SetDrawnSize(DrawnFieldSize());
        const FieldPicture picture = m_fieldPictures->Show(path);
        m_fieldBitmapFile = version;
        if (picture.image.isNull()) {
            QString error = picture.error;
            if (error.isEmpty())
                error = QStringLiteral("Файл %1 не является изображением.").arg(quotedFileName(path));
            m_prompter.error(error);
            ShowImInfo(QStringLiteral("Файл не прочитан"));
            m_fieldBitmap = MakePlaceholder();
            m_fieldSize = m_fieldBitmap.size();
            m_placeholderShown = true;
        } else {
            ShowImInfo(QStringLiteral("Изображение"));
            m_fieldBitmap = picture.image;
            m_fieldSize = picture.fullSize;
            m_placeholderShown = false;
        }
    } else {
        m_fieldBitmapFile = {};
        ShowImInfo(QStringLiteral("Файл не найден"));
        m_fieldBitmap = MakePlaceholder();
        m_fieldSize = m_fieldBitmap.size();
        m_placeholderShown = true;
    }
    if (sameFile)
        ShowImInfo(m_placeholderShown ? QStringLiteral("Файл не прочитан") : QStringLiteral("Изображение"));
    DrawField(true);
    // The neighbours are decoded once this field is on the screen, not in its way.
    AfterFirstPaint([this] { PrefetchNeighbours(); });
    if (!previous.isNull() && previous.cacheKey() != m_fieldBitmap.cacheKey() && m_image->Picture().cacheKey() != previous.cacheKey())
        QThreadPool::globalInstance()->start([released = std::move(previous)]() mutable { released = QImage(); });
    return exists;
}

void TMainForm::PrefetchNeighbours()
{
    const int current = m_workspace->CurrentField();
    QStringList neighbours;
    for (int next : {current + 1, current - 1})
        if (current >= 0 && next >= 0 && next < m_workspace->FieldCount())
            neighbours << m_workspace->Fields().GetFieldPath(next);
    m_fieldPictures->Prefetch(neighbours);
}

void TMainForm::TakeSharperField(const QString &path)
{
    if (m_placeholderShown || path != m_fieldBitmapFile.path || m_workspace->FieldCount() <= 0)
        return;
    const FieldPicture picture = m_fieldPictures->Show(path);
    if (picture.image.isNull() || picture.fullSize != m_fieldSize)
        return; // the file has changed: the next show reads it anew
    m_fieldBitmap = picture.image;
    m_image->SetPicture(m_fieldBitmap);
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

void TMainForm::ComboDiopChange(int index)
{
    ChooseZoom(index);
}

void TMainForm::ShowZoom()
{
    const int index = m_workspace->ZoomIndex();
    {
        const QSignalBlocker blocker(m_comboDiop);
        m_comboDiop->setCurrentIndex(index);
    }
    m_zoomFactor = ZoomFactorForItem(index, m_zoomFactor);
    DrawReference(true);
    DrawField(true);
}

void TMainForm::MastListChange(int index)
{
    m_workspace->ChooseMagnificationItem(index);
}

FieldViewInput TMainForm::FieldViewState() const
{
    FieldViewInput input = m_workspace->FieldViewInputFor(m_zoomFactor, m_referenceFit, m_toolMode == ToolMode::Line);
    // The whole viewport, as it is without scroll bars: a fitted field needs none.
    if (m_fitToWindow)
        input.fitInto = m_scrollImage->maximumViewportSize();
    return input;
}

void TMainForm::ShowImInfo(const QString &pictureState)
{
    if (!pictureState.isNull())
        m_imInfoText = pictureState;
    // A chosen magnification scale that cannot match the field to the reference says why.
    const QString reason = m_scaleState.warning ? m_scaleState.reason : QString();
    const QString text = reason.isEmpty() ? m_imInfoText : m_imInfoText + QStringLiteral(" — ") + reason;
    m_imInfo->setText(text);
    m_imInfo->setToolTip(reason);
    m_imInfo->setAccessibleDescription(text);
}

WantedSize TMainForm::DrawnFieldSize() const
{
    return [input = FieldViewState()](const QSize &fullSize) {
        FieldViewInput sized = input;
        sized.fieldWidth = fullSize.width();
        sized.fieldHeight = fullSize.height();
        const FieldView view = ComputeFieldView(sized);
        return QSize(view.width, view.height);
    };
}

void TMainForm::DrawField(bool centre)
{
    // The status bar tells how the field is drawn, whichever way this ends.
    std::optional<DrawnFieldView> drawn;
    const auto status = qScopeGuard([this, &drawn] { UpdateStatusBar(drawn); });
    QScrollBar *horizontal = m_scrollImage->horizontalScrollBar();
    QScrollBar *vertical = m_scrollImage->verticalScrollBar();
    const int rememberedX = horizontal->value();
    const int rememberedY = vertical->value();
    // A line being measured is gone with the redraw.
    m_image->SetMarkLine(std::nullopt);
    if (m_fieldBitmap.isNull() || m_workspace->FieldCount() <= 0)
        return;
    horizontal->setValue(0);
    vertical->setValue(0);

    const ScaleBarSettings &bar = m_workspace->ScaleBar();
    // The operator's magnification scale, set aside for an oversized field, comes back
    // with another field, tool or zoom.
    // Fitting into the window is a zoom of its own (past the list's items): it never
    // oversizes, so it brings a choice set aside back.
    const Workspace::OversizeCause cause{m_workspace->CurrentField(), m_toolMode == ToolMode::Line,
                                         m_fitToWindow ? ZoomItemCount : m_workspace->ZoomIndex()};
    if (m_workspace->RestoreMagnification(cause))
        FillMastList();
    FieldViewInput input = FieldViewState();
    // The geometry is the full-size picture's, whatever size it is held at.
    input.fieldWidth = m_fieldSize.width();
    input.fieldHeight = m_fieldSize.height();
    const FieldView view = ComputeFieldView(input);
    m_fieldMicronsPerPixel = view.fieldMicronsPerPixel;
    m_fieldViewScale = double(view.scale);

    if (view.tooLarge) {
        m_prompter.notice(QStringLiteral("Изображение превышает допустимый размер! Масштаб будет сброшен!"),
                          QStringLiteral("Предупреждение"));
        // The list shows "Масштаб не задан" for this field only; the operator's choice is
        // kept (and is what data.mst keeps).
        m_workspace->SetMagnificationAside(cause);
        FillMastList();
        input = FieldViewState();
        input.fieldWidth = m_fieldSize.width();
        input.fieldHeight = m_fieldSize.height();
    }
    m_scaleState = DescribeScaleState(input, view);
    drawn = DrawnFieldView{input, view};
    ShowImInfo();

    m_image->resize(view.width, view.height);
    if (m_placeholderShown)
        m_workspace->SetScaleBarVisible(false);
    m_toolButton3->setChecked(m_workspace->ScaleBarVisible());
    if (m_workspace->ScaleBarVisible()) {
        // Laid over the picture as the view shows it, at the view's size, so a division
        // spans `step` view pixels; painted with the part in sight only.
        const int kind = bar.Kind;
        const QColor colour = bar.Color();
        const float division = view.barDivision;
        const float pixelLength = view.screenLength;
        // The same digits as the report's label: the fewest that state the division exactly.
        const QString valueText = FormatLengthLabel(float(bar.DivisionValue));
        const QString unitText = UnitLabel(bar.DivisionUnit);
        m_image->SetOverlay([=](QPainter &painter, const QSize &whole, const QRect &part) {
            PaintScaleBar(painter, whole, part, kind, division, pixelLength, colour, valueText, unitText);
        });
    } else {
        m_image->SetOverlay({});
    }
    m_image->SetPicture(m_fieldBitmap);
    // A picture held smaller than it is now drawn is shown enlarged until a sharper one
    // is decoded in the background; pictures decoded ahead follow the new drawing.
    if (!m_placeholderShown)
        m_fieldPictures->SetDrawnSize(DrawnFieldSize());

    // A picture smaller than the view is centred by the scroll box itself (its alignment).
    const AxisPlacement x = CentreAxis(m_scrollImage->viewport()->width(), view.width, centre, rememberedX);
    const AxisPlacement y = CentreAxis(m_scrollImage->viewport()->height(), view.height, centre, rememberedY);
    horizontal->setValue(x.scrollPosition);
    vertical->setValue(y.scrollPosition);
    emit fieldViewDrawn();
}

} // namespace gradix
