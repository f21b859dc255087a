#pragma once
#include <QDateTime>
#include <QFileInfo>
#include <QString>

namespace gradix {

// A picture file as it was when read: while its path, size and time are unchanged, the
// picture in memory is still its content.
struct FileVersion {
    QString path;
    qint64 size = -1;
    QDateTime modified;

    FileVersion() = default;
    FileVersion(const QString &file, const QFileInfo &info)
        : path(file), size(info.size()), modified(info.lastModified())
    {
    }
    bool operator==(const FileVersion &other) const
    {
        return path == other.path && size == other.size && modified == other.modified;
    }
};

} // namespace gradix
