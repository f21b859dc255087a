#pragma once
#include <QString>
#include <QStringList>

namespace gradix {

// The fixed layout of the working folder. Every folder path ends with '/'.
struct WorkspacePaths {
    QString ProgramFolder;
    QString DataFolder;          // current project and magnification scales
    QString StencilFolder;       // standards (the standards store's folder)
    QString ConfigFolder;        // small settings files
    QString ImageFolder;         // captured and scanned pictures
    QString GWBaseFolder;        // saved projects
    QString ProjectPath;         // Data/data.gwb: restored at start, written at exit
    QString ScalesPath;          // Data/data.mst
    QString GridSettingsPath;    // Config/Grid.data
    QString CaptureSettingsPath; // Config/Capture.cfg
    QString StandardsMask;       // Stencil/*.stn
    QString CaptureFramePath;    // Image/Кадр.jpg
    QString ScanImagePath;       // Image/NewImage.jpg

    // `programFolder` gets a trailing '/' when it lacks one.
    static WorkspacePaths ForFolder(const QString &programFolder);
    // The five working folders in the order they are created.
    QStringList Folders() const;
};

// Creates the missing working folders in the order Data, Stencil, Config, Image, GWBase;
// existing ones are left alone. Returns the folders that could not be created.
QStringList CreateWorkingFolders(const WorkspacePaths &paths);

} // namespace gradix
