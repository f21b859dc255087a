// The measuring tools of the tool bar (no tool, which pans the views, and the line that
// measures a length on the field) and the scale bar laid over the field view.
#include "dialogs/dialog_set.h"
#include "dialogs/set_scale_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/scaled_image_view.h"
#include "measure/measurement.h"
#include "prompter.h"
#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace gradix {

void TMainForm::ConnectMeasureHandlers()
{
    connect(m_toolButtonPointer, &QToolButton::clicked, this, [this] { ToolButtonPointerClick(); });
    connect(m_toolButtonLine, &QToolButton::clicked, this, [this] { ToolButtonLineClick(); });
    // The button shows whether the scale bar is on; DrawField keeps it in step.
    m_toolButton3->setCheckable(true);
    connect(m_toolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    for (ScaleBarKind kind : {ScaleBarKind::Segment, ScaleBarKind::Crosshair, ScaleBarKind::Grid})
        connect(ScaleMenuItem(QStringLiteral("pm%1").arg(int(kind))), &QAction::triggered, this,
                [this, kind] { ScaleKindClick(kind); });
    connect(ScaleMenuItem(QStringLiteral("N5")), &QAction::triggered, this, [this] { N5Click(); });
    connect(ScaleMenuItem(QStringLiteral("N6")), &QAction::triggered, this, [this] { N6Click(); });

    connect(m_image, &ScaledImageView::mousePressed, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &p) { ImageMouseDown(b, m, p); });
    connect(m_image, &ScaledImageView::mouseMoved, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers m, const QPoint &p) { ImageMouseMove(m, p); });
    connect(m_image, &ScaledImageView::mouseReleased, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &p) { ImageMouseUp(b, m, p); });
    connect(m_image, &ScaledImageView::drawingCancelled, this, [this] { ImageDrawingCancelled(); });
    // The line is drawn from the keyboard too, through the same handlers.
    m_toolButtonLine->setToolTip(m_toolButtonLine->toolTip() + QLatin1Char('\n') + KeyboardSegment::KeysHelp());
    connect(m_sImage, &ScaledImageView::mousePressed, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &p) { sImageMouseDown(b, m, p); });
    connect(m_sImage, &ScaledImageView::mouseMoved, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers m, const QPoint &p) { sImageMouseMove(m, p); });
    connect(m_sImage, &ScaledImageView::mouseReleased, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &p) { sImageMouseUp(b, m, p); });
}

QAction *TMainForm::ScaleMenuItem(const QString &name) const
{
    for (QAction *action : m_toolButton3->menu()->actions())
        if (action->objectName() == name)
            return action;
    qFatal("no scale menu item %s", qPrintable(name));
    return nullptr;
}

// ---------------------------------------------------------------- tools

void TMainForm::ToolButtonLineClick()
{
    m_toolMode = ToolMode::Line;
    m_toolButtonLine->setChecked(true);
    m_analizMode->hide();
    LayoutPanels();
    DrawField(true);
    // The field view takes the keys that draw the line.
    EnableGradingKeys();
    m_image->SetKeyboardDrawing(true);
    m_image->setAccessibleDescription(KeyboardSegment::KeysHelp());
    m_image->setFocus(Qt::OtherFocusReason);
}

void TMainForm::ToolButtonPointerClick()
{
    // A line being drawn is dropped with its tool.
    ImageDrawingCancelled();
    m_image->SetKeyboardDrawing(false);
    m_image->setAccessibleDescription(QString());
    m_toolMode = ToolMode::Pointer;
    m_toolButtonPointer->setChecked(true);
    EnableGradingKeys();
    m_analizMode->show();
    LayoutPanels();
    DrawReference(true);
    DrawField(true);
}

// ---------------------------------------------------------------- field view mouse

void TMainForm::ImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &point)
{
    m_fieldPressed = true;
    m_fieldStart = m_fieldEnd = point;
    if (m_toolMode == ToolMode::Line)
        m_image->SetMarkLine(QLine(m_fieldStart, m_fieldEnd));
}

void TMainForm::ImageMouseMove(Qt::KeyboardModifiers, const QPoint &point)
{
    if (!m_fieldPressed)
        return;
    if (m_toolMode == ToolMode::Pointer) {
        // The start is kept: the point under the cursor follows the cursor.
        QScrollBar *horizontal = m_scrollImage->horizontalScrollBar();
        QScrollBar *vertical = m_scrollImage->verticalScrollBar();
        horizontal->setValue(horizontal->value() + m_fieldStart.x() - point.x());
        vertical->setValue(vertical->value() + m_fieldStart.y() - point.y());
        return;
    }
    m_fieldEnd = point;
    m_image->SetMarkLine(QLine(m_fieldStart, m_fieldEnd));
}

void TMainForm::ImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &point)
{
    // A release without a press on this view (its press went elsewhere) measures nothing.
    if (!m_fieldPressed)
        return;
    m_fieldPressed = false;
    m_fieldEnd = point;
    if (m_toolMode != ToolMode::Line)
        return;

    LineMeasurementInput input;
    input.start = m_fieldStart;
    input.end = m_fieldEnd;
    const std::optional<MagnificationScale> magnification = m_workspace->CurrentMagnificationScale();
    input.hasMagnificationScale = magnification.has_value();
    if (magnification) {
        input.fieldPixelSize = magnification->PixelSize;
        input.fieldUnit = magnification->Unit;
    }
    const StandardContainer &standard = m_workspace->Standard();
    input.hasGradingScale = standard.GetScaleCount() > 0;
    const ScaleProperties grading = standard.GetCurrentScaleProperties();
    input.refPixelSize = grading.PixelSize;
    input.refUnit = grading.Unit;
    standard.GetScaleCalibration(input.refCalibrationValue, input.refCalibrationUnit);
    input.zoomFactor = m_zoomFactor;
    input.referenceFit = m_referenceFit;
    if (m_fitToWindow)
        input.fittedScale = m_fieldViewScale;
    const LineMeasurement measured = MeasureLine(input);

    // The line stays on the view while the result is shown; the redraw removes it.
    m_image->SetMarkLine(QLine(m_fieldStart, m_fieldEnd));
    m_prompter.plain(measured.text, QStringLiteral("Результат"));
    DrawField(false);
}

void TMainForm::ImageDrawingCancelled()
{
    if (!m_fieldPressed || m_toolMode != ToolMode::Line)
        return;
    m_fieldPressed = false;
    m_image->SetMarkLine(std::nullopt);
}

// ---------------------------------------------------------------- reference view mouse

void TMainForm::sImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &point)
{
    m_referencePressed = true;
    m_referenceStart = point;
}

void TMainForm::sImageMouseMove(Qt::KeyboardModifiers, const QPoint &point)
{
    if (!m_referencePressed || m_toolMode != ToolMode::Pointer)
        return;
    QScrollBar *horizontal = m_referencePanel->horizontalScrollBar();
    QScrollBar *vertical = m_referencePanel->verticalScrollBar();
    horizontal->setValue(horizontal->value() + m_referenceStart.x() - point.x());
    vertical->setValue(vertical->value() + m_referenceStart.y() - point.y());
}

void TMainForm::sImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &)
{
    m_referencePressed = false;
}

// ---------------------------------------------------------------- scale bar

void TMainForm::ToolButton3Click()
{
    m_workspace->SetScaleBarVisible(!m_workspace->ScaleBarVisible());
    m_toolButton3->setChecked(m_workspace->ScaleBarVisible());
    DrawField(false);
}

void TMainForm::ScaleKindClick(ScaleBarKind kind)
{
    ScaleMenuItem(QStringLiteral("pm%1").arg(int(kind)))->setChecked(true);
    m_workspace->ScaleBar().Kind = uint8_t(kind);
    DrawField(false);
    SaveScaleBarSettings();
}

void TMainForm::N5Click()
{
    const QColor colour = m_prompter.chooseColor(m_workspace->ScaleBar().Color());
    if (!colour.isValid())
        return;
    m_workspace->ScaleBar().SetColor(colour);
    DrawField(false);
    SaveScaleBarSettings();
}

void TMainForm::N6Click()
{
    if (!RunSetScaleForm(*Dialogs().SetScale, m_workspace->ScaleBar(), m_prompter, m_showSetScale))
        return;
    SaveScaleBarSettings();
    DrawField(false);
}

void TMainForm::SaveScaleBarSettings()
{
    const Outcome written = m_workspace->SaveScaleBarSettings();
    if (!written)
        m_prompter.error(written.message());
}

} // namespace gradix
