#pragma once
#include <QString>
#include <QStringList>

class QSettings;

namespace gradix {

// The project files the operator opened or saved last, newest first, at most eight;
// kept in the window's settings file.
class RecentProjects {
public:
    static constexpr int MaxEntries = 8;

    const QStringList &Paths() const { return m_paths; }
    // `path` becomes the newest entry; an older entry of the same file goes.
    void Add(const QString &path);
    void Remove(const QString &path);

    void Load(const QSettings &settings);
    void Save(QSettings &settings) const;

private:
    QStringList m_paths;
};

// Config/Gradix.ini: what the window remembers between runs.
QString WindowSettingsPath(const QString &configFolder);

} // namespace gradix
