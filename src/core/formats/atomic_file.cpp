#include "formats/atomic_file.h"

#include <algorithm>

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

namespace {

// Opens `path` and checks its size against [minSize, maxSize].
Outcome openBounded(QFile &file, qint64 minSize, qint64 maxSize, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    if (!file.open(mode))
        return Outcome::failure(QStringLiteral("Не удалось открыть файл %1: %2")
                                    .arg(quotedFileName(path), file.errorString()));
    const qint64 size = file.size();
    if (size < minSize)
        return Outcome::failure(QStringLiteral("Файл %1 повреждён: он короче, чем должен быть (%2 байт вместо %3).")
                                    .arg(quotedFileName(path)).arg(size).arg(minSize));
    if (size > maxSize)
        return Outcome::failure(QStringLiteral("Файл %1 повреждён: он длиннее, чем должен быть (%2 байт вместо %3).")
                                    .arg(quotedFileName(path)).arg(size).arg(maxSize));
    return Outcome::success();
}

// Appends to `data` until it holds `size` bytes of the file.
Outcome readOn(QFile &file, qint64 size, QByteArray &data)
{
    if (size > data.size()) data += file.read(size - data.size());
    if (data.size() != size)
        return Outcome::failure(QStringLiteral("Не удалось прочитать файл %1: %2")
                                    .arg(quotedFileName(file.fileName()), file.errorString()));
    return Outcome::success();
}

} // namespace

Outcome readFileBounded(const QString &path, qint64 minSize, qint64 maxSize, QByteArray &out)
{
    QFile file(path);
    if (Outcome o = openBounded(file, minSize, maxSize, QIODevice::ReadOnly); !o) return o;
    QByteArray data;
    if (Outcome o = readOn(file, file.size(), data); !o) return o;
    out = std::move(data);
    return Outcome::success();
}

Outcome readFileBoundedUsedPart(const QString &path, qint64 minSize, qint64 maxSize, qint64 headSize,
                                const std::function<qint64(const QByteArray &head)> &usedSize, QByteArray &out,
                                qint64 &fileSize)
{
    QFile file(path);
    if (Outcome o = openBounded(file, minSize, maxSize, QIODevice::ReadOnly | QIODevice::Unbuffered); !o) return o;
    const qint64 size = file.size();
    QByteArray data;
    if (Outcome o = readOn(file, std::clamp<qint64>(headSize, 0, size), data); !o) return o;
    if (Outcome o = readOn(file, std::clamp<qint64>(usedSize(data), data.size(), size), data); !o) return o;
    out = std::move(data);
    fileSize = size;
    return Outcome::success();
}

} // namespace gradix
