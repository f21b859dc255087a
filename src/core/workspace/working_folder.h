#pragma once
#include <QString>

namespace gradix {

// Where the workstation keeps "Data", "Stencil", "Config", "Image" and "GWBase": the folder
// named by `home` (GRADIX_HOME) when it is not empty, created when missing; else the
// executable's folder when a file can be created there; else `appDataFolder` (the per-user
// data location of an installed program), created when missing. With a trailing '/'.
QString ResolveWorkingFolder(const QString &home, const QString &executableFolder, const QString &appDataFolder);

// ResolveWorkingFolder for this process: GRADIX_HOME, the folder of the running program and
// QStandardPaths::AppDataLocation. Needs the application object.
QString WorkingFolder();

// True when a file can be created in `folder` (tried, not guessed from permission bits).
bool CanCreateFilesIn(const QString &folder);

} // namespace gradix
