#pragma once
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace gradix {

// A file as it was when read: while its size and modification time are unchanged, what
// was made from it (a decoded picture, a glyph) still stands for its content.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;

    FileStamp() = default;
    explicit FileStamp(const QFileInfo &info) : size(info.size()), modified(info.lastModified()) {}
    // Nothing when `path` is no file.
    static std::optional<FileStamp> Of(const QString &path)
    {
        const QFileInfo info(path);
        return info.isFile() ? std::optional<FileStamp>(FileStamp(info)) : std::nullopt;
    }
    bool operator==(const FileStamp &other) const { return size == other.size && modified == other.modified; }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// A picture file by path and stamp.
struct FileVersion {
    QString path;
    FileStamp stamp;

    FileVersion() = default;
    FileVersion(const QString &file, const QFileInfo &info) : path(file), stamp(info) {}
    bool operator==(const FileVersion &other) const { return path == other.path && stamp == other.stamp; }
};

} // namespace gradix
