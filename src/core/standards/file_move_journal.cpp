#include "standards/file_move_journal.h"

#include "formats/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gradix {

Outcome FileMoveJournal::MakeFolder(const QString &path)
{
    if (QFileInfo(path).isDir()) return Outcome::success();
    // Remember each missing level, outermost first, so Undo removes them innermost first.
    std::vector<QString> missing;
    for (QString level = QDir::cleanPath(path); !level.isEmpty() && !QFileInfo::exists(level);
         level = QFileInfo(level).path()) {
        missing.insert(missing.begin(), level);
        if (level == QFileInfo(level).path()) break;
    }
    if (!QDir().mkpath(path))
        return Outcome::failure(QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(path)));
    m_createdFolders.insert(m_createdFolders.end(), missing.begin(), missing.end());
    return Outcome::success();
}

Outcome FileMoveJournal::Move(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return Outcome::failure(QStringLiteral("Не удалось переместить файл %1 в папку «%2»: там уже есть файл с таким именем.")
                                    .arg(quotedFileName(from), QDir::toNativeSeparators(QFileInfo(to).path())));
    QFile file(from);
    if (!file.rename(to))
        return Outcome::failure(QStringLiteral("Не удалось переместить файл %1 в папку «%2»: %3")
                                    .arg(quotedFileName(from), QDir::toNativeSeparators(QFileInfo(to).path()),
                                         file.errorString()));
    m_moves.emplace_back(from, to);
    return Outcome::success();
}

void FileMoveJournal::Undo()
{
    for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it)
        QFile::rename(it->second, it->first);
    m_moves.clear();
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        RemoveFolderIfEmpty(*it);
    m_createdFolders.clear();
}

void RemoveFolderIfEmpty(const QString &path)
{
    if (QFileInfo(path).isDir()) QDir().rmdir(path);
}

} // namespace gradix
