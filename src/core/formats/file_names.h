#pragma once
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace gradix {

// Names of standards, scales and reference images become file and folder names.
// A safe name is one path component: not empty, not "." or "..", no '/' or '\\', no
// control characters, and its CP1251 form fits the record field (fieldWidth bytes with
// the terminating zero). `what` names the thing in the message, e.g. "стандарта".
Outcome CheckItemName(const QString &name, int fieldWidth, const QString &what);

// A name the operator gives to a new or renamed standard, scale or reference image: safe
// as above, and also usable on Windows, where standards folders are shared and copied:
// no blank or dot at either end (a blank name, a file hidden by its leading dot, names
// Windows cuts at the end) and none of the characters : < > | ? * " that Windows forbids.
// Names already stored in files are read with CheckItemName alone, so they stay usable.
Outcome CheckNewItemName(const QString &name, int fieldWidth, const QString &what);

// The entry `name` of `folder`, found as the Windows file system finds it: the entry of
// exactly that name when it exists, otherwise one whose name differs only in letter case
// (files copied from Windows as "GOST.STN" or "Балл 1.BMP"). Of several such, the first
// in name order is taken. When none exists: folder + "/" + name, where a new one goes.
QString FindEntryIgnoringCase(const QString &folder, const QString &name);

// The names of `folder`'s entries that differ from `name` only in letter case, `name`
// itself included when it exists; two or more mean the name is ambiguous on Windows.
QStringList EntriesDifferingInCase(const QString &folder, const QString &name);

// `folder` ending in '/' (an empty one stays empty).
QString WithTrailingSlash(const QString &folder);

// One entry of a folder as the directory itself tells it, without asking the file.
struct FolderEntry {
    enum class Kind { File, Folder, Link, Other, Unknown }; // Unknown: the file system did not say
    QString name;
    Kind kind = Kind::Unknown;
};

// Every entry of `folder` but "." and ".." (hidden ones, links and broken links too), in
// the order the file system gives them: one pass over the directory, no question per
// entry. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolderEntries(const QString &folder);

// The entries of one folder, listed once, for many look-ups regardless of letter case: a
// standards folder holds hundreds of entries, and listing it again for each name that
// differs in case from its entry would make listing the standards quadratic. Find and
// DifferingInCase answer as FindEntryIgnoringCase and EntriesDifferingInCase would have
// at the time of listing.
class FolderEntries {
public:
    explicit FolderEntries(const QString &folder);
    // From a listing of `folder` just made, so that it is not listed again.
    FolderEntries(const QString &folder, std::vector<FolderEntry> entries);

    QString Find(const QString &name) const;
    QStringList DifferingInCase(const QString &name) const; // in name order
    // Whether Find(name) is a file, as QFileInfo::isFile says: the listing answers for
    // entries that are no links; anything else is asked of the file system.
    bool IsFile(const QString &name) const;

private:
    struct Found {
        QString path;
        const FolderEntry *entry = nullptr; // the listed entry `path` names, if any
    };
    Found locate(const QString &name) const;
    const FolderEntry *exactEntry(const QString &name) const;
    std::vector<const FolderEntry *> differingInCase(const QString &name) const; // in name order

    QString m_folder;
    QString m_base; // m_folder without a trailing '/'
    std::vector<FolderEntry> m_entries;
    // (hash of the case-folded name, index into m_entries), sorted: names alike but for
    // case share a hash, and nothing is allocated per entry.
    std::vector<std::pair<size_t, int>> m_byFoldedHash;
};

} // namespace gradix
