#include "workspace/working_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace gradix {

namespace {

QString withSlash(const QString &folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

bool CanCreateFilesIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".gradix-probe-XXXXXX")));
    return probe.open();
}

QString ResolveWorkingFolder(const QString &home, const QString &executableFolder, const QString &appDataFolder)
{
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withSlash(home);
    }
    if (CanCreateFilesIn(executableFolder))
        return withSlash(executableFolder);
    QDir().mkpath(appDataFolder);
    return withSlash(appDataFolder);
}

QString WorkingFolder()
{
    return ResolveWorkingFolder(qEnvironmentVariable("GRADIX_HOME"), QCoreApplication::applicationDirPath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace gradix
