#pragma once
#include <QByteArray>
#include <QString>
#include <array>

class QSettings;

namespace gradix {

// The file dialogs of the workstation; each opens where the operator last chose a file
// in it, not in the others.
enum class FileDialogKind {
    AddFields,          // «Открыть изображение»: field pictures
    LoadProject,        // «Открытие проекта»
    SaveProject,        // «Сохранение проекта»
    ExportResults,      // «Экспорт результатов»: the CSV table
    ReferencePictures,  // a scale's reference pictures («Изображения»)
    CalibrationPicture, // the picture a magnification scale is calibrated on
    CaptureFile,        // the capture wizard's file name
    ScanFile,           // scanning's «Сохранить как...»
};
constexpr int FileDialogKindCount = 8;

// The last folder of each file dialog, kept in the window's settings file. A folder that
// has gone since is not offered: the dialog opens where it would without one. With a
// store path every remembered folder is written at once, so a dialog accepted is kept
// whatever becomes of the run.
class DialogFolders {
public:
    void Load(const QSettings &settings);
    void Save(QSettings &settings) const;
    // Remembered folders are also written to this settings file as they come; empty: not.
    void SetStorePath(const QString &iniPath) { m_storePath = iniPath; }

    // Where the dialog opens: its last folder while that still exists, else `fallback`.
    QString StartFolder(FileDialogKind dialog, const QString &fallback) const;
    // A save dialog's suggested file: its name in the dialog's last folder while that
    // still exists, else `suggestedPath` unchanged.
    QString StartPath(FileDialogKind dialog, const QString &suggestedPath) const;
    // The folder of a file chosen in the dialog (or the folder itself when a folder was
    // chosen); an empty choice (cancelled) changes nothing.
    void Remember(FileDialogKind dialog, const QString &chosenPath);
    // The remembered folder, whether or not it exists; empty when none.
    QString Folder(FileDialogKind dialog) const { return m_folders[size_t(dialog)]; }

private:
    std::array<QString, FileDialogKindCount> m_folders;
    QString m_storePath;
};

// Where the main window was and what it showed, for the next start: QWidget's and
// QSplitter's own opaque states, the current page and the measuring tool. Values that
// cannot be meant (a page past the last, a tool not known) come back as "none".
struct WindowLayout {
    QByteArray geometry;       // QWidget::saveGeometry
    QByteArray splitterState;  // QSplitter::saveState of the standards page
    int page = -1;             // the page control's current page; −1: none kept
    int tool = -1;             // 0 pointer, 1 line measurement; −1: none kept

    static constexpr int ToolCount = 2;
    void Load(const QSettings &settings, int pageCount);
    void Save(QSettings &settings) const;
};

} // namespace gradix
