#include "workspace/workspace_paths.h"
#include <QDir>
#include <QFileInfo>

namespace gradix {

WorkspacePaths WorkspacePaths::ForFolder(const QString &programFolder)
{
    WorkspacePaths p;
    p.ProgramFolder = programFolder;
    if (!p.ProgramFolder.endsWith(QLatin1Char('/')))
        p.ProgramFolder += QLatin1Char('/');
    const QString &root = p.ProgramFolder;
    p.DataFolder = root + QStringLiteral("Data/");
    p.StencilFolder = root + QStringLiteral("Stencil/");
    p.ConfigFolder = root + QStringLiteral("Config/");
    p.ImageFolder = root + QStringLiteral("Image/");
    p.GWBaseFolder = root + QStringLiteral("GWBase/");
    p.ProjectPath = p.DataFolder + QStringLiteral("data.gwb");
    p.ScalesPath = p.DataFolder + QStringLiteral("data.mst");
    p.GridSettingsPath = p.ConfigFolder + QStringLiteral("Grid.data");
    p.CaptureSettingsPath = p.ConfigFolder + QStringLiteral("Capture.cfg");
    p.StandardsMask = p.StencilFolder + QStringLiteral("*.stn");
    p.CaptureFramePath = p.ImageFolder + QStringLiteral("Кадр.jpg");
    p.ScanImagePath = p.ImageFolder + QStringLiteral("NewImage.jpg");
    return p;
}

QStringList WorkspacePaths::Folders() const
{
    return {DataFolder, StencilFolder, ConfigFolder, ImageFolder, GWBaseFolder};
}

QStringList CreateWorkingFolders(const WorkspacePaths &paths)
{
    QStringList failed;
    for (const QString &folder : paths.Folders()) {
        if (QFileInfo(folder).isDir())
            continue;
        if (!QDir().mkpath(folder))
            failed << folder;
    }
    return failed;
}

} // namespace gradix
