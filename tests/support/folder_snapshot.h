#pragma once
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

// Everything under a folder: relative path → content hash of each file, "<folder>" for
// each folder. Two equal snapshots mean nothing was created, changed or removed.
inline QMap<QString, QByteArray> FolderSnapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size());
        if (it.fileInfo().isDir()) {
            entries.insert(relative, QByteArrayLiteral("<folder>"));
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        entries.insert(relative, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return entries;
}
