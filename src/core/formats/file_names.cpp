#include "formats/file_names.h"
#include "formats/cp1251.h"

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

} // namespace gradix
