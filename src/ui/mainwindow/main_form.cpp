#include "mainwindow/main_form.h"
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

namespace {

constexpr int kToolButtonWidth = 37;
constexpr int kToolButtonHeight = 34;
constexpr int kReferencePanelAllowance = 148; // the "Эталоны" page less its reference view
constexpr int kPropPanelHeight = 144;
constexpr int kFieldListHeight = 148;

QFont BoldFont(QFont font)
{
    font.setBold(true);
    return font;
}

QTableWidget *MakeGrid(QWidget *parent, const QString &name, const QStringList &headers, int rowHeight)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setAccessibleName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->horizontalHeader()->setDefaultSectionSize(40);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return grid;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, const QString &tip = {})
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QLabel *MakeTitle(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setFont(BoldFont(label->font()));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(text);
    return label;
}

} // namespace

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

// ---------------------------------------------------------------- construction

void TMainForm::BuildToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(28, 28));
    m_toolBar->setFixedHeight(42);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto tool = [this](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(name);
        button->setIcon(ToolBarIcon(icon));
        button->setIconSize(QSize(28, 28));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        m_toolBar->addWidget(button);
        return button;
    };
    auto combo = [this](const QString &name, const QString &tip, int width) {
        auto *box = new QComboBox(m_toolBar);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setAccessibleName(tip);
        box->setFixedWidth(width);
        box->setEditable(false);
        m_toolBar->addWidget(box);
        return box;
    };

    m_videoSource = tool(QStringLiteral("VideoSource"), QStringLiteral("camera"), QStringLiteral("Съёмка изображения"));
    m_scanerBnt = tool(QStringLiteral("ScanerBnt"), QStringLiteral("scanner"), QStringLiteral("TWAIN"));
    auto *scanMenu = new QMenu(m_scanerBnt);
    scanMenu->setObjectName(QStringLiteral("ScanMenu"));
    scanMenu->addAction(QStringLiteral("Настройка TWAIN"));
    scanMenu->addAction(QStringLiteral("Сохранить как..."));
    QAction *autoNumber = scanMenu->addAction(QStringLiteral("Автонумерация"));
    autoNumber->setCheckable(true);
    autoNumber->setChecked(true);
    m_scanerBnt->setMenu(scanMenu);
    m_scanerBnt->setPopupMode(QToolButton::MenuButtonPopup);
    m_scanerBnt->setFixedWidth(kToolButtonWidth + 12);
    m_toolBar->addSeparator();

    m_toolButtonPointer = tool(QStringLiteral("ToolButtonPointer"), QStringLiteral("pointer"),
                               QStringLiteral("Инструмент не задан"));
    m_toolButtonLine = tool(QStringLiteral("ToolButtonLine"), QStringLiteral("line"), QStringLiteral("Линейное измерение"));
    for (QToolButton *button : {m_toolButtonPointer, m_toolButtonLine})
        button->setCheckable(true);
    m_toolButtonPointer->setChecked(true);
    m_toolButtonPointer->setAutoExclusive(true);
    m_toolButtonLine->setAutoExclusive(true);
    m_toolBar->addSeparator();

    m_addButton = tool(QStringLiteral("AddButton"), QStringLiteral("open"), QStringLiteral("Открыть изображение"));
    m_remButton = tool(QStringLiteral("RemButton"), QStringLiteral("close"), QStringLiteral("Закрыть изображение"));
    m_remAllButton = tool(QStringLiteral("RemAllButton"), QStringLiteral("closeall"),
                          QStringLiteral("Закрыть все изображения"));
    m_toolBar->addSeparator();

    m_toolButton3 = tool(QStringLiteral("ToolButton3"), QStringLiteral("scalebar"), QStringLiteral("Размерная шкала"));
    auto *scaleMenu = new QMenu(m_toolButton3);
    scaleMenu->setObjectName(QStringLiteral("ScaleMenu"));
    auto *kinds = new QActionGroup(scaleMenu);
    kinds->setExclusive(true);
    const QStringList kindNames = {QStringLiteral("pm1"), QStringLiteral("pm2"), QStringLiteral("pm3")};
    const QStringList kindTexts = {QStringLiteral("Отрезок"), QStringLiteral("Перекрестие"), QStringLiteral("Сетка")};
    for (int i = 0; i < 3; ++i) {
        QAction *action = scaleMenu->addAction(kindTexts[i]);
        action->setObjectName(kindNames[i]);
        action->setCheckable(true);
        action->setChecked(i == 1);
        kinds->addAction(action);
    }
    scaleMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
    scaleMenu->addAction(QStringLiteral("Цвет шкалы"))->setObjectName(QStringLiteral("N5"));
    scaleMenu->addAction(QStringLiteral("Цена деления"))->setObjectName(QStringLiteral("N6"));
    m_toolButton3->setMenu(scaleMenu);
    m_toolButton3->setPopupMode(QToolButton::MenuButtonPopup);
    m_toolButton3->setFixedWidth(kToolButtonWidth + 12);
    m_toolBar->addSeparator();

    m_addScale = tool(QStringLiteral("AddScale"), QStringLiteral("addscale"), QStringLiteral("Добавить масштаб"));
    m_editScale = tool(QStringLiteral("EditScale"), QStringLiteral("editscale"), QStringLiteral("Изменить масштаб"));
    m_remScale = tool(QStringLiteral("RemScale"), QStringLiteral("remscale"), QStringLiteral("Удалить масштаб"));
    m_mastList = combo(QStringLiteral("MastList"), QStringLiteral("Выбор масштаба"), 230);
    m_mastList->setMaxVisibleItems(30);
    m_comboDiop = combo(QStringLiteral("ComboDiop"), QStringLiteral("Выбор увеличения"), 70);
    m_comboDiop->addItems(ZoomItemTexts());
    m_comboDiop->setCurrentIndex(DefaultZoomItem);
    m_toolBar->addSeparator();

    m_toolButtonReport = tool(QStringLiteral("ToolButtonReport"), QStringLiteral("report"), QStringLiteral("Автотчет"));
    m_about = tool(QStringLiteral("About"), QStringLiteral("about"), QStringLiteral("О программе"));
    m_exitButton = tool(QStringLiteral("ExitButton"), QStringLiteral("exit"), QStringLiteral("Завершение работы"));

    // Their work arrives with the capture and scanning features.
    for (QWidget *later : std::initializer_list<QWidget *>{m_videoSource, m_scanerBnt})
        later->setEnabled(false);
}

void TMainForm::BuildImagePanel()
{
    m_imagePanel = new QWidget(centralWidget());
    m_imagePanel->setObjectName(QStringLiteral("ImagePanel"));
    auto *layout = new QVBoxLayout(m_imagePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_imInfo = new QLabel(QStringLiteral("Изображение"), m_imagePanel);
    m_imInfo->setObjectName(QStringLiteral("ImInfo"));
    m_imInfo->setFont(BoldFont(m_imInfo->font()));
    m_imInfo->setAccessibleName(QStringLiteral("Состояние изображения"));
    m_imInfo->setContentsMargins(6, 0, 6, 0);

    m_scrollImage = new QScrollArea(m_imagePanel);
    m_scrollImage->setObjectName(QStringLiteral("ScrollImage"));
    m_scrollImage->setAccessibleName(QStringLiteral("Изображение поля"));
    m_scrollImage->setWidgetResizable(false);
    m_scrollImage->setAlignment(Qt::AlignCenter);
    m_scrollImage->setBackgroundRole(QPalette::Dark);
    m_image = new ScaledImageView;
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->resize(0, 0);
    m_scrollImage->setWidget(m_image);

    m_listIm = MakeGrid(m_imagePanel, QStringLiteral("ListIm"),
                        {QStringLiteral("№"), QStringLiteral("Файл"), QStringLiteral("Значение")}, 16);
    m_listIm->setAccessibleName(QStringLiteral("Список изображений"));
    m_listIm->setFixedHeight(kFieldListHeight);
    m_listIm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listIm->hide();

    layout->addWidget(m_imInfo);
    layout->addWidget(m_scrollImage);
    layout->addStretch(1);
    layout->addWidget(m_listIm);
}

void TMainForm::BuildAnalizMode()
{
    m_analizMode = new QTabWidget(centralWidget());
    m_analizMode->setObjectName(QStringLiteral("AnalizMode"));
    m_analizMode->setAccessibleName(QStringLiteral("Режим анализа"));
    BuildStandardsPage();
    BuildReferencePage();
    BuildDataPage();
}

void TMainForm::BuildStandardsPage()
{
    m_tabSheet1 = new QWidget;
    m_tabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *pageLayout = new QVBoxLayout(m_tabSheet1);
    pageLayout->setContentsMargins(2, 2, 2, 2);

    m_standardsSplitter = new QSplitter(Qt::Vertical, m_tabSheet1);
    m_standardsSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_standardsSplitter->setChildrenCollapsible(false);
    pageLayout->addWidget(m_standardsSplitter);

    auto *upper = new QWidget(m_standardsSplitter);
    upper->setObjectName(QStringLiteral("StandardPanel"));
    upper->setMinimumHeight(200);
    upper->setMaximumHeight(700);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(MakeTitle(upper, QStringLiteral("Стандарт для анализа")));
    m_satdList = MakeGrid(upper, QStringLiteral("SatdList"),
                          {QStringLiteral("№№"), QStringLiteral("Стандарт"), QStringLiteral("Название")}, 18);
    m_satdList->setAccessibleName(QStringLiteral("Стандарты"));
    m_satdList->setColumnWidth(1, 150);
    m_satdList->setColumnWidth(2, 500);
    m_satdList->hide();
    upperLayout->addWidget(m_satdList, 1);
    upperLayout->addStretch(0);
    auto *upperBar = new QHBoxLayout;
    m_addStdBut = MakeButton(upper, QStringLiteral("AddStdBut"), QStringLiteral("Добавить"));
    m_editStdBut = MakeButton(upper, QStringLiteral("EditStdBut"), QStringLiteral("Редактировать"));
    m_delStdBut = MakeButton(upper, QStringLiteral("DelStdBut"), QStringLiteral("Удалить"));
    upperBar->addWidget(m_addStdBut);
    upperBar->addWidget(m_editStdBut);
    upperBar->addWidget(m_delStdBut);
    upperBar->addStretch(1);
    upperLayout->addLayout(upperBar);

    auto *lower = new QWidget(m_standardsSplitter);
    lower->setObjectName(QStringLiteral("ScalePanel"));
    lower->setMinimumHeight(200);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(MakeTitle(lower, QStringLiteral("Шкала")));
    m_scalList = MakeGrid(lower, QStringLiteral("ScalList"),
                          {QStringLiteral("№№"), QStringLiteral("Шкала"), QStringLiteral("Увеличение"),
                           QStringLiteral("Название")},
                          18);
    m_scalList->setAccessibleName(QStringLiteral("Шкалы"));
    m_scalList->setColumnWidth(1, 150);
    m_scalList->setColumnWidth(2, 70);
    m_scalList->setColumnWidth(3, 500);
    m_scalList->hide();
    lowerLayout->addWidget(m_scalList, 1);
    lowerLayout->addStretch(0);
    auto *lowerBar = new QHBoxLayout;
    m_addScalBut = MakeButton(lower, QStringLiteral("AddScalBut"), QStringLiteral("Добавить"));
    m_editScalBut = MakeButton(lower, QStringLiteral("EditScalBut"), QStringLiteral("Редактировать"));
    m_remScalBut = MakeButton(lower, QStringLiteral("RemScalBut"), QStringLiteral("Удалить"));
    m_setImageButton = MakeButton(lower, QStringLiteral("SetImageButton"), QStringLiteral("Изображения"));
    lowerBar->addWidget(m_addScalBut);
    lowerBar->addWidget(m_editScalBut);
    lowerBar->addWidget(m_remScalBut);
    lowerBar->addStretch(1);
    lowerBar->addWidget(m_setImageButton);
    lowerLayout->addLayout(lowerBar);

    m_standardsSplitter->setSizes({353, 300});
    m_analizMode->addTab(m_tabSheet1, QStringLiteral("Стандарты"));
}

void TMainForm::BuildReferencePage()
{
    m_imageMode = new QWidget;
    m_imageMode->setObjectName(QStringLiteral("ImageMode"));
    auto *layout = new QVBoxLayout(m_imageMode);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kReferencePanelAllowance - kPropPanelHeight);

    m_referencePanel = new QScrollArea(m_imageMode);
    m_referencePanel->setObjectName(QStringLiteral("ReferencePanel"));
    m_referencePanel->setAccessibleName(QStringLiteral("Эталонное изображение"));
    m_referencePanel->setWidgetResizable(false);
    m_referencePanel->setAlignment(Qt::AlignCenter);
    m_referencePanel->setBackgroundRole(QPalette::Dark);
    m_sImage = new ScaledImageView;
    m_sImage->setObjectName(QStringLiteral("sImage"));
    m_sImage->resize(0, 0);
    m_referencePanel->setWidget(m_sImage);
    layout->addWidget(m_referencePanel, 1);

    m_propPanel = new QWidget(m_imageMode);
    m_propPanel->setObjectName(QStringLiteral("PropPanel"));
    m_propPanel->setFixedHeight(kPropPanelHeight);
    auto *propLayout = new QVBoxLayout(m_propPanel);
    propLayout->setContentsMargins(0, 0, 0, 0);
    m_referenceGroup = new QGroupBox(QStringLiteral("Эталон"), m_propPanel);
    m_referenceGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_referenceGroup->setAccessibleName(QStringLiteral("Эталон"));
    propLayout->addWidget(m_referenceGroup);

    // The list's width follows the window (LayoutPanels); "Назначить" sits 7 pixels after it.
    auto *groupLayout = new QVBoxLayout(m_referenceGroup);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->setSpacing(2);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(7);
    m_imageList = new QComboBox(m_referenceGroup);
    m_imageList->setObjectName(QStringLiteral("ImageList"));
    m_imageList->setAccessibleName(QStringLiteral("Эталон"));
    m_imageList->setEditable(false);
    m_imageList->setMaxVisibleItems(20);
    m_setBall = MakeButton(m_referenceGroup, QStringLiteral("SetBall"), QStringLiteral("Назначить"),
                           QStringLiteral("Присвоение значения изображению"));
    m_setBall->setEnabled(false);
    choiceRow->addWidget(m_imageList);
    choiceRow->addWidget(m_setBall);
    choiceRow->addStretch(1);
    groupLayout->addLayout(choiceRow);
    m_scrollBut = new ReferenceStrip(m_referenceGroup);
    m_scrollBut->setFixedHeight(101);
    groupLayout->addWidget(m_scrollBut);
    groupLayout->addStretch(1);

    layout->addWidget(m_propPanel, 0);
    m_analizMode->addTab(m_imageMode, QStringLiteral("Эталоны"));
}

void TMainForm::BuildDataPage()
{
    m_dataMode = new QWidget;
    m_dataMode->setObjectName(QStringLiteral("DataMode"));
    auto *layout = new QVBoxLayout(m_dataMode);
    layout->setContentsMargins(0, 0, 0, 0);
    m_results = new ResultsPanel(m_dataMode);
    layout->addWidget(m_results);
    m_analizMode->addTab(m_dataMode, QStringLiteral("Данные"));
}

void TMainForm::ConnectHandlers()
{
    connect(m_exitButton, &QToolButton::clicked, this, [this] { ExitButtonClick(); });
    connect(m_about, &QToolButton::clicked, this, [this] { AboutClick(); });
    connect(m_toolButtonReport, &QToolButton::clicked, this, [this] { ToolButtonReportClick(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { AddButtonClick(); });
    connect(m_remButton, &QToolButton::clicked, this, [this] { RemButtonClick(); });
    connect(m_remAllButton, &QToolButton::clicked, this, [this] { RemAllButtonClick(); });
    connect(m_comboDiop, qOverload<int>(&QComboBox::activated), this, [this](int i) { ComboDiopChange(i); });
    connect(m_mastList, qOverload<int>(&QComboBox::activated), this, [this](int i) { MastListChange(i); });
    connect(m_addScale, &QToolButton::clicked, this, [this] { AddScaleClick(); });
    connect(m_editScale, &QToolButton::clicked, this, [this] { EditScaleClick(); });
    connect(m_remScale, &QToolButton::clicked, this, [this] { RemScaleClick(); });
    ConnectMeasureHandlers();

    for (QTableWidget *grid : {m_listIm, m_satdList, m_scalList}) {
        connect(grid, &QTableWidget::currentCellChanged, this, [this, grid](int row, int, int previousRow, int) {
            if (m_gridClicksFromCode || row < 0 || row == previousRow)
                return;
            GridRowChanged(grid, row);
        });
    }

    connect(m_setBall, &QPushButton::clicked, this, [this] { SetBallClick(); });
    connect(m_imageList, qOverload<int>(&QComboBox::activated), this, [this](int i) { ImageListChange(i); });
    connect(m_scrollBut, &ReferenceStrip::ImageButtonClicked, this, [this](int j) { ImageButtonClick(j); });

    connect(m_addStdBut, &QPushButton::clicked, this, [this] { AddStdButClick(); });
    connect(m_editStdBut, &QPushButton::clicked, this, [this] { EditStdButClick(); });
    connect(m_delStdBut, &QPushButton::clicked, this, [this] { DelStdButClick(); });
    connect(m_addScalBut, &QPushButton::clicked, this, [this] { AddScalButClick(); });
    connect(m_editScalBut, &QPushButton::clicked, this, [this] { EditScalButClick(); });
    connect(m_remScalBut, &QPushButton::clicked, this, [this] { RemScalButClick(); });
    connect(m_setImageButton, &QPushButton::clicked, this, [this] { SetImageButtonClick(); });

    connect(m_results, &ResultsPanel::clearClicked, this, [this] { ClearButtonClick(); });
    connect(m_results, &ResultsPanel::saveClicked, this, [this] { SaveButtonClick(); });
    connect(m_results, &ResultsPanel::loadClicked, this, [this] { LoadButtonClick(); });
    connect(m_results, &ResultsPanel::percentToggled, this, [this] { ProcentClick(); });
    connect(m_analizMode, &QTabWidget::currentChanged, this, [this] {
        if (m_analizMode->currentWidget() == m_dataMode)
            FlushResults();
    });
}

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

void TMainForm::AboutClick()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TAboutDlg"));
    dialog.setWindowTitle(QStringLiteral("О программе"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *name = new QLabel(QStringLiteral("Vistarel Gradix"), &dialog);
    name->setFont(BoldFont(name->font()));
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Версия 2.1"), &dialog));
    layout->addWidget(new QLabel(QStringLiteral("Оценка микроструктуры сравнением с эталонными шкалами"), &dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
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
