#include "formats/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace gradix {

QString quotedFileName(const QString &path)
{
    return QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
}

Outcome writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failure(QStringLiteral("Не удалось открыть для записи файл %1: %2")
                                    .arg(quotedFileName(path), file.errorString()));
    if (file.write(data) != data.size() || !file.commit())
        return Outcome::failure(QStringLiteral("Не удалось записать файл %1: %2")
                                    .arg(quotedFileName(path), file.errorString()));
    return Outcome::success();
}

Outcome readFileBounded(const QString &path, qint64 minSize, qint64 maxSize, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(QStringLiteral("Не удалось открыть файл %1: %2")
                                    .arg(quotedFileName(path), file.errorString()));
    const qint64 size = file.size();
    if (size < minSize)
        return Outcome::failure(QStringLiteral("Файл %1 повреждён: он короче, чем должен быть (%2 байт вместо %3).")
                                    .arg(quotedFileName(path)).arg(size).arg(minSize));
    if (size > maxSize)
        return Outcome::failure(QStringLiteral("Файл %1 повреждён: он длиннее, чем должен быть (%2 байт вместо %3).")
                                    .arg(quotedFileName(path)).arg(size).arg(maxSize));
    QByteArray data = file.read(size);
    if (data.size() != size)
        return Outcome::failure(QStringLiteral("Не удалось прочитать файл %1: %2")
                                    .arg(quotedFileName(path), file.errorString()));
    out = std::move(data);
    return Outcome::success();
}

} // namespace gradix
