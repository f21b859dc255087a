#include "workspace/recent_projects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace gradix {

namespace {

const QString kRecentKey = QStringLiteral("RecentProjects/Files");

QString SameFileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

void RecentProjects::Add(const QString &path)
{
    if (path.isEmpty())
        return;
    Remove(path);
    m_paths.prepend(QFileInfo(path).absoluteFilePath());
    while (m_paths.size() > MaxEntries)
        m_paths.removeLast();
}

void RecentProjects::Remove(const QString &path)
{
    const QString key = SameFileKey(path);
    m_paths.removeIf([&](const QString &entry) { return SameFileKey(entry) == key; });
}

void RecentProjects::Load(const QSettings &settings)
{
    m_paths.clear();
    // Entries written by hand may repeat or overflow: they pass through Add.
    const QStringList stored = settings.value(kRecentKey).toStringList();
    for (auto it = stored.crbegin(); it != stored.crend(); ++it)
        if (!it->isEmpty())
            Add(*it);
}

void RecentProjects::Save(QSettings &settings) const
{
    settings.setValue(kRecentKey, m_paths);
}

QString WindowSettingsPath(const QString &configFolder)
{
    return QDir(configFolder).filePath(QStringLiteral("Gradix.ini"));
}

} // namespace gradix
