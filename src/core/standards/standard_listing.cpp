// What the folders of the standards hold: the list of standards, the names alike but for
// letter case, and the pictures of a scale, each folder listed once.
#include "standards/standard_container.h"

#include "formats/file_names.h"
#include "formats/atomic_file.h"
#include "standards/standard_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace gradix {

namespace {

// The "*.stn" files of a folder listing, as QDir lists them with that name filter (any
// letter case), QDir::Files (regular files and links to them, nothing hidden) and
// QDir::Name | QDir::IgnoreCase: by lower-case name; names alike but for case (which QDir
// leaves in no fixed order) by name.
QStringList standardFiles(const QString &folderPath, const std::vector<FolderEntry> &entries)
{
    std::vector<std::pair<QString, QString>> files; // lower-case name, name
    for (const FolderEntry &entry : entries) {
        if (!entry.name.endsWith(QStringLiteral(".stn"), Qt::CaseInsensitive) || entry.name.startsWith(QLatin1Char('.')))
            continue;
        bool file = entry.kind == FolderEntry::Kind::File;
        if (entry.kind == FolderEntry::Kind::Link || entry.kind == FolderEntry::Kind::Unknown)
            file = QFileInfo(folderPath + entry.name).isFile();
        if (file) files.emplace_back(entry.name.toLower(), entry.name);
    }
    std::sort(files.begin(), files.end());
    QStringList names;
    names.reserve(qsizetype(files.size()));
    for (auto &file : files) names << std::move(file.second);
    return names;
}

} // namespace

std::vector<StandardListEntry> StandardContainer::ListStandards(QStringList *skipped) const
{
    return ListStandardsIn(m_folder, skipped);
}

std::vector<StandardListEntry> StandardContainer::ListStandardsIn(const QString &folder, QStringList *skipped)
{
    const QString stencil = WithTrailingSlash(folder);
    std::vector<StandardListEntry> entries;
    if (stencil.isEmpty()) return entries;
    // One listing serves the files and the look-ups below; each file is opened once.
    const std::vector<FolderEntry> folderEntries = ListFolderEntries(stencil);
    // The paths QDir gives the entries of the folder (which ends with '/').
    QString prefix = stencil;
    if (prefix.size() > 1) prefix.chop(1);
    if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    const QStringList files = standardFiles(prefix, folderEntries);
    QStringList left;
    for (const QString &fileName : files) {
        const QString path = prefix + fileName;
        StandardListEntry entry;
        qint64 size = -1;
        const Outcome read = ReadStandardFileHeader(path, entry, &size);
        if (!read) {
            left << read.message();
            continue;
        }
        // Both formats are 514,276 bytes: a damaged or truncated copy whose header still
        // reads cannot be the standard it names.
        if (size != FileSize) {
            left << QStringLiteral("Файл %1 не включён в список стандартов: его размер %2 байт, а файл стандарта "
                                   "занимает %3 байт.")
                        .arg(quotedFileName(path)).arg(size).arg(FileSize);
            continue;
        }
        entries.push_back(std::move(entry));
    }

    // The file of each standard, found as FindEntryIgnoringCase finds it: a file just
    // listed exists; any other name is looked up in the same listing.
    const QSet<QString> listedFiles(files.begin(), files.end());
    QString base = stencil;
    base.chop(1);
    std::optional<FolderEntries> byName;
    auto ownFile = [&](const QString &name) {
        const QString fileName = name + QStringLiteral(".stn");
        if (listedFiles.contains(fileName)) return base + QLatin1Char('/') + fileName;
        if (!byName) byName.emplace(stencil, folderEntries);
        return byName->Find(fileName);
    };

    // A row stands for the file "<Name>.stn" that choosing, saving and deleting it act on.
    // Another file naming the same standard (a copy under another file name) would be a
    // second row of that name acting on the first file: it is left out. When no file
    // "<Name>.stn" exists, the first file naming the standard keeps its row.
    std::vector<StandardListEntry> listed;
    QHash<QString, size_t> firstRowOfName;
    for (StandardListEntry &entry : entries) {
        const QString own = ownFile(entry.Name);
        // Equal paths name one file; others may still (through a link): QFileInfo decides.
        const bool isOwn = own == entry.FilePath || QFileInfo(own) == QFileInfo(entry.FilePath);
        const auto same = firstRowOfName.constFind(entry.Name);
        const bool named = same != firstRowOfName.cend();
        // The standard's own file exists whenever a copy would have to give way to it, so
        // no copy is ever listed before its own file.
        if (!isOwn && (QFileInfo(own).isFile() || named)) {
            left << QStringLiteral("Файл %1 не включён в список стандартов: стандарт «%2» хранится в файле %3.")
                        .arg(quotedFileName(entry.FilePath), entry.Name,
                             quotedFileName(named ? listed[*same].FilePath : own));
            continue;
        }
        if (!named) firstRowOfName.insert(entry.Name, listed.size());
        listed.push_back(std::move(entry));
    }
    if (skipped) skipped->append(left);
    return listed;
}

QStringList StandardContainer::CaseConflicts() const
{
    // Each folder is listed once; names are grouped by their letters regardless of case.
    QStringList notes;
    auto check = [&notes](const QString &folder, const FolderEntries &entries, const QStringList &names) {
        for (const QString &name : names) {
            const QStringList same = entries.DifferingInCase(name);
            if (same.size() < 2) continue;
            const QString used = QFileInfo(entries.Find(name)).fileName();
            notes << QStringLiteral("В папке %1 есть имена, которые различаются только регистром букв: «%2». "
                                    "Используется «%3».")
                         .arg(QDir::toNativeSeparators(folder), same.join(QStringLiteral("», «")), used);
        }
    };
    if (!m_folder.isEmpty()) check(m_folder, FolderEntries(m_folder), {m_name + QStringLiteral(".stn"), m_name});
    if (m_scaleCount == 0) return notes;
    // A folder that is missing, or is no folder, lists nothing.
    const QString standardFolder = StandardFolder();
    const FolderEntries scaleFolders(standardFolder);
    QStringList scaleNames;
    for (int i = 0; i < m_scaleCount; ++i) scaleNames << m_scales[size_t(i)].Name;
    check(standardFolder, scaleFolders, scaleNames);
    for (int i = 0; i < m_scaleCount; ++i) {
        const ScaleRecord &scale = m_scales[size_t(i)];
        if (scale.ImageCount == 0) continue;
        QStringList pictures;
        for (int j = 0; j < scale.ImageCount; ++j) pictures << scale.ImageNames[size_t(j)] + QStringLiteral(".bmp");
        const QString scaleFolder = scaleFolders.Find(scale.Name); // as ScaleFolder(i) finds it
        if (!scaleFolder.isEmpty()) check(scaleFolder, FolderEntries(scaleFolder), pictures);
    }
    return notes;
}

std::vector<ScalePicture> StandardContainer::ScalePictures(int i) const
{
    std::vector<ScalePicture> pictures;
    if (!HasScale(i)) return pictures;
    const ScaleRecord &s = m_scales[size_t(i)];
    const FolderEntries entries(ScaleFolder(i));
    for (int j = 0; j < s.ImageCount; ++j) {
        const QString &name = s.ImageNames[size_t(j)];
        if (name.isEmpty()) {
            pictures.push_back({});
            continue;
        }
        const QString fileName = name + QStringLiteral(".bmp");
        pictures.push_back({entries.Find(fileName), entries.IsFile(fileName)});
    }
    return pictures;
}

} // namespace gradix
