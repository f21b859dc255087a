#pragma once
#include "dialogs/dialog_support.h"
#include "measure/magnification_scales.h"
#include "measure/scale_bar_settings.h"
#include "project/field_container.h"
#include "report/report_viewer.h"
#include "standards/standard_container.h"
#include "standards/thumbnail_cache.h"
#include "workspace/workspace_paths.h"
#include <QDateTime>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace gradix {

class MagnificationScaleEditor;
class Prompter;
class ReferenceStrip;
class StandardEditor;
class TAdImageForm;
class TKalibWin;
class TKalkMastDialog;
class TMstDialog;
class TScaleDialog;
class TSetScaleForm;
class TStandartDialog;
struct DialogSet;
class ResultsPanel;
class ScaledImageView;
class TSetupReport;
struct ReportInput;
struct ScaleResults;

// The main window of the workstation. It owns the whole workspace: the loaded standard,
// the project's fields, the magnification scales, the scale-bar settings and the view
// state; its handlers wire the controls to the core operations.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder` is the working folder (with or without a trailing '/'); `arguments`
    // are the command-line arguments after the program name. Runs the start sequence.
    TMainForm(const QString &programFolder, const QStringList &arguments, Prompter &prompter,
              std::function<void(int)> splashProgress = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- operations other windows use ---
    void AddFieldFile(const QString &path);
    bool ShowFieldFile(const QString &path);
    void DrawField(bool centre);
    void DrawReference(bool centre);
    void ShowReferenceFile(const QString &path);
    bool LoadProject(const QString &path);
    Outcome SaveProject(const QString &path);
    // Recomputes the results of the current scale. The "Данные" page shows them at once
    // when it is in view, else when it comes into view; Results() brings it up to date.
    void UpdateResults();
    void FlushResults();
    ResultsPanel &Results();
    void FillValueColumn();
    void RebuildImageStrip();
    void LoadSelectedStandard();
    void UpdateStandardButtons();
    void UpdateScaleButtons();
    void FillScaleGrid();
    void LayoutPanels();
    void ShowFieldControls(bool show);
    void SetZoom(int index);

    // --- the automatic report ---
    // "Автотчет": proposes the title "<Стандарт> <Название>" of the selected standard,
    // shows "Настройка отчёта" and, on "Отчёт", writes the report to Reports/ in the
    // working folder and opens it with the desktop's application for .docx documents.
    void ToolButtonReportClick();
    // The report settings dialog of the dialog set: its boxes keep the operator's last
    // choice from report to report.
    TSetupReport &SetupReport();
    // How the dialog is shown (its own event loop unless a test answers it) and where the
    // report is opened (the desktop's default application unless a test looks instead).
    void SetShowSetupReport(ShowDialog<TSetupReport> show) { m_showSetupReport = std::move(show); }
    void SetReportViewer(std::unique_ptr<ReportViewer> viewer) { m_reportViewer = std::move(viewer); }

    // --- workspace state ---
    const WorkspacePaths &Paths() const { return m_paths; }
    StandardContainer &Standard() { return m_standard; }
    FieldContainer &Fields() { return *m_fields; }
    MagnificationScaleTable &MagnificationScales() { return m_magnificationScales; }
    ScaleBarSettings &ScaleBar() { return m_scaleBarSettings; }
    int StandardCount() const { return m_standardCount; }
    bool StandardLoaded() const { return m_standardLoaded; }
    bool HasScales() const { return m_hasScales; }
    int FieldCount() const { return m_fieldCount; }
    int ImageButtonCount() const;
    float ZoomFactor() const { return m_zoomFactor; }
    float ReferenceFit() const { return m_referenceFit; }
    double FieldMicronsPerPixel() const { return m_fieldMicronsPerPixel; }
    bool PlaceholderShown() const { return m_placeholderShown; }
    int ToolMode() const { return m_toolMode; }
    bool ScaleBarVisible() const { return m_scaleBarVisible; }
    void SetScaleBarVisible(bool visible) { m_scaleBarVisible = visible; }
    const QImage &FieldBitmap() const { return m_fieldBitmap; }
    const QImage &ReferenceBitmap() const { return m_referenceBitmap; }
    // The magnification scale chosen in the list: its index in the table, −1 for none.
    int CurrentMagnificationScale() const;
    // The reference position chosen in ImageList; −1 when none is chosen.
    int ChosenReferenceIndex() const;
    Prompter &Prompts() { return m_prompter; }

    // --- dialogs ---
    // The editing dialogs, created with the window and reused.
    DialogSet &Dialogs() { return *m_dialogs; }
    // How each dialog is shown; an empty entry keeps the one in use. The workstation runs
    // each dialog's own event loop; tests answer the showings in its place.
    struct DialogShows {
        ShowDialog<TStandartDialog> Standart;
        ShowDialog<TScaleDialog> Scale;
        ShowDialog<TMstDialog> Mst;
        ShowDialog<TKalibWin> KalibWin;
        ShowDialog<TKalkMastDialog> KalkMast;
        ShowDialog<TAdImageForm> AdImage;
        ShowDialog<TSetScaleForm> SetScale;
    };
    void SetDialogShows(const DialogShows &shows);

    // --- mouse on the field view (Image) and the reference view (sImage), in control pixels ---
    // With no tool a drag pans the view; with the line tool a drag over the field view
    // draws a line and measures it on release.
    void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point);
    void ImageMouseMove(Qt::KeyboardModifiers shift, const QPoint &point);
    void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point);
    void sImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point);
    void sImageMouseMove(Qt::KeyboardModifiers shift, const QPoint &point);
    void sImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &point);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // construction
    void BuildToolBar();
    void BuildImagePanel();
    void BuildAnalizMode();
    void BuildStandardsPage();
    void BuildReferencePage();
    void BuildDataPage();
    void ConnectHandlers();

    // start and exit
    void FormCreate();
    void FormClose();
    void FormResize();
    void ScheduleFormResize();
    static void SettlePendingResizes(QWidget *widget);
    void PrepareWorkspace();
    int ListStandards();
    void LoadScales();
    void SaveScales();
    void LoadScaleBarSettings();
    void SaveStandard();
    static void KeepRefusedFile(const QString &path);
    // Writes the workspace to Data/data.gwb after every change of the fields or their values,
    // so a crash or a power cut loses at most the change being made.
    void KeepProject();

    // tool bar
    void ExitButtonClick();
    void AboutClick();
    void ComboDiopChange(int index);
    void MastListChange(int index);

    // magnification scales (tool bar)
    void AddScaleClick();
    void EditScaleClick();
    void RemScaleClick();
    // MastList rebuilt from the table in memory, with `item` selected (none when out of range).
    void FillMastList(int item);

    // measuring tools and the scale bar
    void ConnectMeasureHandlers();
    void ToolButtonPointerClick();
    void ToolButtonLineClick();
    void ToolButton3Click();
    void ScaleKindClick(int kind); // pm1Click, pm2Click, pm3Click
    void N5Click();
    void N6Click();
    void SaveScaleBarSettings();
    QAction *ScaleMenuItem(const QString &name) const;

    // field list and view
    void AddButtonClick();
    void RemButtonClick();
    void RemAllButtonClick();
    void ListImClick();
    // Adds the field to the project and its row to the grid; a path the project cannot
    // hold is refused with a message (false).
    bool AddFieldWithRow(const QString &path);
    void AppendFieldRow(const QString &path);
    QImage MakePlaceholder() const;

    // grading
    void SetBallClick();
    bool ProjectMatchesStandard() const;
    bool ConfirmStandardChange();
    void UpdateSetBall();
    void ShowFirstField();

    // standards and scales
    void SatdListClick();
    void ScalListClick();
    void ImageButtonClick(int index);
    void ImageListChange(int item);
    QStringList CurrentReferenceNames() const;

    // results page
    void ClearButtonClick();
    void SaveButtonClick();
    void LoadButtonClick();
    void ProcentClick(); // "Маркеры" is handled by the results page itself

    // report
    QString ProposedReportTitle() const;
    ReportInput CollectReportInput() const;

    // standard and scale editing
    void CreateDialogs();
    void AddStdButClick();
    void EditStdButClick();
    void DelStdButClick();
    void AddScalButClick();
    void EditScalButClick();
    void RemScalButClick();
    void SetImageButtonClick();
    QStringList ListedStandardNames() const;
    QString SelectedCellText(QTableWidget *grid, int column) const;

    // grids: selection moved from code acts as a click when the row changes
    void SelectGridRow(QTableWidget *grid, int row);
    void GridRowChanged(QTableWidget *grid, int row);
    void SetGridRowsQuietly(QTableWidget *grid, int rows);
    static void SetCell(QTableWidget *grid, int row, int column, const QString &text);
    // The text of a cell; empty for a row or cell that does not exist.
    static QString CellText(const QTableWidget *grid, int row, int column);

    Prompter &m_prompter;
    std::function<void(int)> m_splashProgress;
    QStringList m_arguments;
    WorkspacePaths m_paths;

    // workspace state
    StandardContainer m_standard;
    std::unique_ptr<FieldContainer> m_fields;
    MagnificationScaleTable m_magnificationScales;
    ScaleBarSettings m_scaleBarSettings;
    ThumbnailCache m_thumbnails;
    bool m_standardLoaded = false;
    int m_standardCount = 0;
    bool m_hasScales = false;
    int m_fieldCount = 0;
    QImage m_fieldBitmap;
    QString m_fieldBitmapPath;          // the file m_fieldBitmap was decoded from
    qint64 m_fieldBitmapSize = -1;
    QDateTime m_fieldBitmapModified;
    QImage m_referenceBitmap;
    float m_zoomFactor = 1.0f;
    float m_referenceFit = 1.0f;
    double m_fieldMicronsPerPixel = 1.0;
    bool m_scaleBarVisible = false;
    bool m_placeholderShown = false;
    int m_toolMode = 0;
    int m_saveCounter = 1;
    int m_captureFormat = 2;
    int m_scanCounter = 0;
    int m_scanFormat = 2;
    std::vector<int> m_imageListPositions; // ImageList item → reference position
    QStringList m_stripNames;              // reference names of the strip, by position
    bool m_referenceShown = false;         // the reference view shows m_referenceBitmap
    bool m_gridClicksFromCode = false;
    bool m_created = false;
    bool m_closed = false;
    bool m_projectRefused = false; // Data/data.gwb was refused at start
    bool m_keepFailureReported = false; // a failed write of the kept project was shown once
    bool m_scalesRefused = false;  // Data/data.mst was refused at start
    bool m_resizePending = false;

    // mouse state of the two views
    bool m_fieldPressed = false;
    QPoint m_fieldStart;
    QPoint m_fieldEnd;
    bool m_referencePressed = false;
    QPoint m_referenceStart;

    // dialogs and the editing logic behind the buttons
    std::unique_ptr<DialogSet> m_dialogs;
    std::unique_ptr<StandardEditor> m_standardEditor;
    std::unique_ptr<MagnificationScaleEditor> m_scaleEditor;
    ShowDialog<TAdImageForm> m_showAdImage;
    ShowDialog<TSetScaleForm> m_showSetScale;

    // controls
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_videoSource = nullptr;
    QToolButton *m_scanerBnt = nullptr;
    QToolButton *m_toolButtonPointer = nullptr;
    QToolButton *m_toolButtonLine = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_remButton = nullptr;
    QToolButton *m_remAllButton = nullptr;
    QToolButton *m_toolButton3 = nullptr;
    QToolButton *m_addScale = nullptr;
    QToolButton *m_editScale = nullptr;
    QToolButton *m_remScale = nullptr;
    QComboBox *m_mastList = nullptr;
    QComboBox *m_comboDiop = nullptr;
    QToolButton *m_toolButtonReport = nullptr;
    QToolButton *m_about = nullptr;
    QToolButton *m_exitButton = nullptr;

    QWidget *m_imagePanel = nullptr;
    QScrollArea *m_scrollImage = nullptr;
    ScaledImageView *m_image = nullptr;
    QLabel *m_imInfo = nullptr;
    QTableWidget *m_listIm = nullptr;

    QTabWidget *m_analizMode = nullptr;
    QWidget *m_tabSheet1 = nullptr;
    QSplitter *m_standardsSplitter = nullptr;
    QTableWidget *m_satdList = nullptr;
    QTableWidget *m_scalList = nullptr;
    QPushButton *m_addStdBut = nullptr;
    QPushButton *m_editStdBut = nullptr;
    QPushButton *m_delStdBut = nullptr;
    QPushButton *m_addScalBut = nullptr;
    QPushButton *m_editScalBut = nullptr;
    QPushButton *m_remScalBut = nullptr;
    QPushButton *m_setImageButton = nullptr;

    QWidget *m_imageMode = nullptr;
    QScrollArea *m_referencePanel = nullptr;
    ScaledImageView *m_sImage = nullptr;
    QWidget *m_propPanel = nullptr;
    QGroupBox *m_referenceGroup = nullptr;
    QComboBox *m_imageList = nullptr;
    QPushButton *m_setBall = nullptr;
    ReferenceStrip *m_scrollBut = nullptr;

    QWidget *m_dataMode = nullptr;
    ResultsPanel *m_results = nullptr;
    std::unique_ptr<ScaleResults> m_pendingResults; // computed, not yet on the page

    ShowDialog<TSetupReport> m_showSetupReport;
    std::unique_ptr<ReportViewer> m_reportViewer = std::make_unique<DesktopReportViewer>();
};

} // namespace gradix
