#include "formats/file_names.h"
#include "formats/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <dirent.h>

namespace gradix {

Outcome CheckItemName(const QString &name, int fieldWidth, const QString &what)
{
    if (name.isEmpty())
        return Outcome::failure(QStringLiteral("Имя %1 не может быть пустым.").arg(what));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return Outcome::failure(QStringLiteral("Имя %1 не может быть «%2».").arg(what, name));
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return Outcome::failure(QStringLiteral("Имя %1 не может содержать символы «/» и «\\».").arg(what));
        if (c.category() == QChar::Other_Control)
            return Outcome::failure(QStringLiteral("Имя %1 не может содержать управляющие символы.").arg(what));
    }
    const auto bytes = encodeCp1251(name);
    if (!bytes)
        return Outcome::failure(QStringLiteral("Имя %1 содержит символы, которые нельзя сохранить в файле стандарта "
                                               "(допустимы русские и латинские буквы, цифры и знаки).").arg(what));
    if (bytes->size() > fieldWidth - 1)
        return Outcome::failure(QStringLiteral("Имя %1 слишком длинное: не более %2 символов.").arg(what).arg(fieldWidth - 1));
    return Outcome::success();
}

Outcome CheckNewItemName(const QString &name, int fieldWidth, const QString &what)
{
    if (Outcome o = CheckItemName(name, fieldWidth, what); !o) return o;
    const QChar first = name.front();
    const QChar last = name.back();
    if (first.isSpace() || last.isSpace())
        return Outcome::failure(QStringLiteral("Имя %1 не может начинаться или заканчиваться пробелом.").arg(what));
    if (first == QLatin1Char('.') || last == QLatin1Char('.'))
        return Outcome::failure(QStringLiteral("Имя %1 не может начинаться или заканчиваться точкой.").arg(what));
    static const QString forbidden = QStringLiteral(":<>|?*\"");
    for (QChar c : name)
        if (forbidden.contains(c))
            return Outcome::failure(QStringLiteral("Имя %1 не может содержать символы : < > | ? * \".").arg(what));
    return Outcome::success();
}

QStringList EntriesDifferingInCase(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty()) return {};
    return FolderEntries(folder).DifferingInCase(name);
}

QString FindEntryIgnoringCase(const QString &folder, const QString &name)
{
    if (folder.isEmpty()) return name;
    QString base = folder;
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QString exact = base + QLatin1Char('/') + name;
    if (name.isEmpty() || QFileInfo::exists(exact)) return exact;
    const QStringList matches = EntriesDifferingInCase(base, name);
    return matches.isEmpty() ? exact : base + QLatin1Char('/') + matches.front();
}

QString WithTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

std::vector<FolderEntry> ListFolderEntries(const QString &folder)
{
    std::vector<FolderEntry> entries;
    if (folder.isEmpty()) return entries;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) return entries;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        FolderEntry listed;
        listed.name = QFile::decodeName(name);
        switch (entry->d_type) {
        case DT_REG: listed.kind = FolderEntry::Kind::File; break;
        case DT_DIR: listed.kind = FolderEntry::Kind::Folder; break;
        case DT_LNK: listed.kind = FolderEntry::Kind::Link; break;
        case DT_UNKNOWN: listed.kind = FolderEntry::Kind::Unknown; break;
        default: listed.kind = FolderEntry::Kind::Other; break;
        }
        entries.push_back(std::move(listed));
    }
    closedir(dir);
    return entries;
}

namespace {

// A hash of the name with every character case-folded, so that names differing only in
// letter case share it. It folds as QString::compare with Qt::CaseInsensitive does: one
// character (code point) at a time, by its simple case folding.
size_t foldedHash(QStringView name)
{
    size_t hash = 14695981039346656037ULL; // FNV-1a
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        hash = (hash ^ QChar::toCaseFolded(c)) * 1099511628211ULL;
    }
    return hash;
}

} // namespace

FolderEntries::FolderEntries(const QString &folder) : FolderEntries(folder, ListFolderEntries(folder)) {}

FolderEntries::FolderEntries(const QString &folder, std::vector<FolderEntry> entries)
    : m_folder(folder), m_base(folder), m_entries(std::move(entries))
{
    if (m_base.endsWith(QLatin1Char('/'))) m_base.chop(1);
    m_byFoldedHash.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) m_byFoldedHash.emplace_back(foldedHash(m_entries[i].name), int(i));
    std::sort(m_byFoldedHash.begin(), m_byFoldedHash.end());
}

const FolderEntry *FolderEntries::exactEntry(const QString &name) const
{
    const auto same = std::equal_range(m_byFoldedHash.begin(), m_byFoldedHash.end(), std::make_pair(foldedHash(name), -1),
                                       [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto it = same.first; it != same.second; ++it)
        if (m_entries[size_t(it->second)].name == name) return &m_entries[size_t(it->second)];
    return nullptr;
}

std::vector<const FolderEntry *> FolderEntries::differingInCase(const QString &name) const
{
    std::vector<const FolderEntry *> matches;
    if (name.isEmpty()) return matches;
    const auto same = std::equal_range(m_byFoldedHash.begin(), m_byFoldedHash.end(), std::make_pair(foldedHash(name), -1),
                                       [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto it = same.first; it != same.second; ++it) {
        const FolderEntry &entry = m_entries[size_t(it->second)];
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) matches.push_back(&entry);
    }
    // QDir::Name order: UTF-16 code units, case-sensitive.
    std::sort(matches.begin(), matches.end(), [](const FolderEntry *a, const FolderEntry *b) { return a->name < b->name; });
    return matches;
}

QStringList FolderEntries::DifferingInCase(const QString &name) const
{
    QStringList names;
    for (const FolderEntry *entry : differingInCase(name)) names << entry->name;
    return names;
}

FolderEntries::Found FolderEntries::locate(const QString &name) const
{
    // Paths below the folder, and a folder that is the root, are looked up as before.
    if (m_base.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return {FindEntryIgnoringCase(m_folder, name), nullptr};
    const QString exact = m_base + QLatin1Char('/') + name;
    // A listed entry other than a link exists; a link exists when its target does.
    const FolderEntry *entry = exactEntry(name);
    const bool plain = entry && entry->kind != FolderEntry::Kind::Link && entry->kind != FolderEntry::Kind::Unknown;
    if (plain || QFileInfo::exists(exact)) return {exact, entry};
    const std::vector<const FolderEntry *> matches = differingInCase(name);
    if (matches.empty()) return {exact, entry};
    return {m_base + QLatin1Char('/') + matches.front()->name, matches.front()};
}

QString FolderEntries::Find(const QString &name) const
{
    return locate(name).path;
}

bool FolderEntries::IsFile(const QString &name) const
{
    const Found found = locate(name);
    if (found.entry) {
        switch (found.entry->kind) {
        case FolderEntry::Kind::File: return true;
        case FolderEntry::Kind::Folder:
        case FolderEntry::Kind::Other: return false;
        case FolderEntry::Kind::Link:
        case FolderEntry::Kind::Unknown: break;
        }
    }
    return QFileInfo(found.path).isFile();
}

} // namespace gradix
