#include "formats/file_names.h"
#include "formats/cp1251.h"

#include <QDir>
#include <QFileInfo>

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
    QStringList matches;
    if (folder.isEmpty() || name.isEmpty()) return matches;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                       QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) matches << entry;
    return matches;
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

} // namespace gradix
