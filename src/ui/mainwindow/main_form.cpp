#include "mainwindow/main_form.h"
#include "mainwindow/main_form_metrics.h"
#include "dialogs/dialog_set.h"
#include "editing/magnification_scale_editor.h"
#include "editing/standard_editor.h"
#include "mainwindow/reference_strip.h"
#include "mainwindow/scaled_image_view.h"
#include "mainwindow/toolbar_icons.h"
#include "formats/atomic_file.h"
#include "prompter.h"
#include "project/scale_results.h"
#include "results/results_panel.h"
#include "workspace/zoom_levels.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace gradix {

using namespace main_form_metrics;

TMainForm::TMainForm(const QString &programFolder, const QStringList &arguments, Prompter &prompter,
                     std::function<void(int)> splashProgress, QWidget *parent)
    : QMainWindow(parent),
      m_prompter(prompter),
      m_splashProgress(std::move(splashProgress)),
      m_arguments(arguments),
      m_paths(WorkspacePaths::ForFolder(programFolder)),
      m_fields(std::make_unique<FieldContainer>())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("KORVANE Vistarel Gradix 2.1"));
    setAccessibleName(windowTitle());
    setMinimumSize(920, 570);
    resize(1039, 664);
    move(0, 0);

    BuildToolBar();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);
    BuildImagePanel();
    BuildAnalizMode();
    ConnectHandlers();
    CreateDialogs();

    FormCreate();
    m_created = true;
    setWindowState(Qt::WindowMaximized);
}

TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------- start and exit

void TMainForm::FormCreate()
{
    auto progress = [this](int value) {
        if (m_splashProgress)
            m_splashProgress(value);
    };
    progress(40);
    PrepareWorkspace();
    m_standardCount = ListStandards();
    LayoutPanels();
    LoadScales();
    if (m_standardCount > 0) {
        LoadSelectedStandard();
        FillScaleGrid();
        RebuildImageStrip();
        UpdateStandardButtons();
        UpdateResults();
    }
    progress(45);
    UpdateStandardButtons();
    const QString argument = m_arguments.value(0);
    if (!argument.isEmpty()) {
        if (!LoadProject(argument) && !QFileInfo::exists(argument))
            m_prompter.error(QStringLiteral("Файл проекта %1 не найден.").arg(quotedFileName(argument)));
    } else {
        if (!LoadProject(m_paths.ProjectPath) && QFileInfo::exists(m_paths.ProjectPath))
            m_projectRefused = true;
    }
    UpdateSetBall();
    progress(50);
    LoadScaleBarSettings();
}

void TMainForm::PrepareWorkspace()
{
    // The grid headers and fixed widths are set where the grids are made.
    m_captureFormat = 2;
    CreateWorkingFolders(m_paths);
    m_standard.SetFolder(m_paths.StencilFolder);
    m_scanCounter = 0;
    m_scanFormat = 2;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TMainForm::FormClose()
{
    // Files refused at start are about to be replaced by the workspace: their bytes are
    // kept beside them for whoever can mend them.
    if (m_projectRefused)
        KeepRefusedFile(m_paths.ProjectPath);
    if (m_scalesRefused)
        KeepRefusedFile(m_paths.ScalesPath);
    const Outcome project = SaveProject(m_paths.ProjectPath);
    if (!project)
        m_prompter.error(project.message());
    SaveScales();
    if (m_standardCount > 0)
        SaveStandard();
    m_scrollBut->Clear();
}

void TMainForm::KeepProject()
{
    if (m_projectRefused) {
        KeepRefusedFile(m_paths.ProjectPath);
        m_projectRefused = false;
    }
    const Outcome written = SaveProject(m_paths.ProjectPath);
    if (!written && !m_keepFailureReported)
        m_prompter.error(written.message());
    m_keepFailureReported = !written;
}

void TMainForm::KeepRefusedFile(const QString &path)
{
    const QString copy = path + QStringLiteral(".bad");
    QFile::remove(copy);
    QFile::copy(path, copy);
}

void TMainForm::ExitButtonClick()
{
    close();
}

void TMainForm::LoadScales()
{
    bool missing = false;
    const Outcome read = m_magnificationScales.Load(m_paths.ScalesPath, &missing);
    if (!read) {
        m_prompter.error(read.message());
        m_scalesRefused = !missing;
    }
    FillMastList(m_magnificationScales.SelectedIndex);
}

void TMainForm::FillMastList(int item)
{
    const QSignalBlocker blocker(m_mastList);
    m_mastList->clear();
    m_mastList->addItem(QStringLiteral("Масштаб не задан"));
    const int count = std::clamp(m_magnificationScales.Count, 0, MagnificationScaleTable::MaxScales);
    for (int c = 0; c < count; ++c)
        m_mastList->addItem(m_magnificationScales.Scales[size_t(c)].Name);
    m_mastList->setCurrentIndex(item >= 0 && item < m_mastList->count() ? item : -1);
}

void TMainForm::SaveScales()
{
    m_magnificationScales.SelectedIndex = m_mastList->currentIndex();
    const Outcome written = m_magnificationScales.Save(m_paths.ScalesPath);
    if (!written)
        m_prompter.error(written.message());
}

void TMainForm::LoadScaleBarSettings()
{
    const Outcome read = m_scaleBarSettings.Load(m_paths.GridSettingsPath);
    if (!read)
        m_prompter.error(read.message());
    const QString marked = QStringLiteral("pm%1").arg(std::clamp(int(m_scaleBarSettings.Kind), 1, 3));
    for (QAction *action : m_toolButton3->menu()->actions())
        if (action->objectName() == marked)
            action->setChecked(true);
}

void TMainForm::SaveStandard()
{
    const Outcome written = m_standard.SaveStandard();
    if (!written)
        m_prompter.error(written.message());
}

// ---------------------------------------------------------------- layout

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ScheduleFormResize();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_analizMode->currentWidget() == m_dataMode)
        FlushResults();
    ScheduleFormResize();
}

void TMainForm::ScheduleFormResize()
{
    // Nested widgets learn their new sizes only after this event; lay out once they have.
    if (m_resizePending || !m_created)
        return;
    m_resizePending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_resizePending = false;
        FormResize();
    }, Qt::QueuedConnection);
}

void TMainForm::FormResize()
{
    LayoutPanels();
    DrawReference(true);
    DrawField(true);
}

void TMainForm::LayoutPanels()
{
    if (layout())
        layout()->activate();
    const int clientWidth = centralWidget()->width();
    const int clientHeight = centralWidget()->height();
    const int half = clientWidth / 2 - 1;
    // The line tool gives the field panel the whole client area; the pages stay laid out
    // for when the pointer brings them back.
    const bool lineTool = m_toolMode == 1;
    const int panelWidth = lineTool ? clientWidth : half;
    m_imagePanel->setGeometry(0, 0, panelWidth, clientHeight);
    m_analizMode->setGeometry(half, 0, half, clientHeight);

    // Every page has the rect of the current one; the pages not shown get it too, with
    // their layouts settled, so the reference view is sized right on any page.
    const QRect pageRect = m_analizMode->currentWidget()->geometry();
    for (int i = 0; i < m_analizMode->count(); ++i) {
        QWidget *page = m_analizMode->widget(i);
        if (page != m_analizMode->currentWidget())
            page->setGeometry(pageRect);
    }
    const int pageWidth = pageRect.width();
    const int referenceHeight = std::max(0, pageRect.height() - kReferencePanelAllowance);
    if (!lineTool) {
        m_referencePanel->setFixedHeight(referenceHeight);
        m_scrollImage->setFixedSize(pageWidth, referenceHeight);
        // The label above the field view is as high as the tab bar, so both views line up.
        m_imInfo->setFixedHeight(std::max(16, m_analizMode->currentWidget()->mapTo(m_analizMode, QPoint(0, 0)).y()));
        m_results->layoutTo(referenceHeight, pageWidth);
    } else {
        // The hidden page control lays nothing out: the field view takes the panel's
        // width and the height left above the field list.
        m_scrollImage->setFixedSize(panelWidth, std::max(0, clientHeight - m_imInfo->height() - kFieldListHeight));
    }

    m_listIm->setColumnWidth(0, 35);
    m_listIm->setColumnWidth(2, 65);
    m_listIm->setColumnWidth(1, std::max(40, panelWidth - 126));

    m_imageList->setFixedWidth(std::max(60, half - 90));
    for (QWidget *panel : {m_imagePanel, m_imageMode, m_dataMode}) {
        panel->layout()->invalidate();
        panel->layout()->activate();
    }
    if (isVisible())
        for (int i = 0; i < m_analizMode->count(); ++i)
            SettlePendingResizes(m_analizMode->widget(i));
}

void TMainForm::SettlePendingResizes(QWidget *widget)
{
    // A widget that is not shown learns its new size only when it is shown; the layouts
    // of a page not shown are brought up to date now, parents before children.
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
    }
    for (QObject *child : widget->children())
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            SettlePendingResizes(static_cast<QWidget *>(child));
}

// ---------------------------------------------------------------- grids

void TMainForm::SelectGridRow(QTableWidget *grid, int row)
{
    if (row < 0 || row >= grid->rowCount() || grid->currentRow() == row)
        return;
    {
        const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
        grid->setCurrentCell(row, 0);
    }
    GridRowChanged(grid, row);
}

void TMainForm::SetGridRowsQuietly(QTableWidget *grid, int rows)
{
    // The selected row stays where it was while it exists, as with a string grid.
    const QScopedValueRollback<bool> fromCode(m_gridClicksFromCode, true);
    const int old = std::max(0, grid->currentRow());
    grid->setRowCount(rows);
    if (rows > 0)
        grid->setCurrentCell(std::min(old, rows - 1), 0);
}

void TMainForm::GridRowChanged(QTableWidget *grid, int)
{
    if (grid == m_listIm)
        ListImClick();
    else if (grid == m_satdList)
        SatdListClick();
    else if (grid == m_scalList)
        ScalListClick();
}

void TMainForm::SetCell(QTableWidget *grid, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, column)) {
        item->setText(text);
        return;
    }
    grid->setItem(row, column, new QTableWidgetItem(text));
}

QString TMainForm::CellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = row >= 0 && row < grid->rowCount() ? grid->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

} // namespace gradix
