#pragma once
#include "outcome.h"
#include <QString>
#include <utility>
#include <vector>

namespace gradix {

// Folder creations and file moves that can be undone. An operation that moves many
// pictures either completes or puts everything back, so the standard file keeps
// describing what is on disk.
class FileMoveJournal {
public:
    // Creates the folder (with its parents) when missing; remembers what it created.
    Outcome MakeFolder(const QString &path);
    // Moves one file; never overwrites an existing file.
    Outcome Move(const QString &from, const QString &to);
    // Moves the files back in reverse order and removes the folders it created, when
    // they are empty. Best effort: what cannot be undone stays where it is.
    void Undo();

private:
    std::vector<std::pair<QString, QString>> m_moves;
    std::vector<QString> m_createdFolders;
};

// Removes a folder only when it is empty; a folder still holding files stays.
void RemoveFolderIfEmpty(const QString &path);

} // namespace gradix
