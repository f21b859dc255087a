#include "standard_reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace gradix::tool {

namespace {

// Offsets of the Writable byte: after the "G2\0" magic in the current format, the very
// first byte in the legacy one.
constexpr int CurrentWritableOffset = 3;
constexpr int LegacyWritableOffset = 0;

bool hasCurrentMagic(const QByteArray &bytes)
{
    return bytes.size() >= 3 && bytes[0] == 'G' && bytes[1] == '2' && bytes[2] == '\0';
}

} // namespace

Outcome ReadStandardWithoutWriting(const QString &path, StandardContainer &into, StandardReading &reading)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    // One byte more than a standard file holds is enough for the store to see a file that
    // is too long; a huge file is never read whole.
    QByteArray bytes = file.read(StandardContainer::FileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Outcome::failure(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    file.close();

    StandardReading found;
    found.legacy = !hasCurrentMagic(bytes);
    const int writableOffset = found.legacy ? LegacyWritableOffset : CurrentWritableOffset;
    if (bytes.size() > writableOffset) {
        found.writableByte = uint8_t(bytes[writableOffset]);
        bytes[writableOffset] = '\0';
    }

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Outcome::failure(QStringLiteral("cannot create a temporary folder: %1").arg(scratch.errorString()));
    // The copy keeps the file's name, so the store's messages name the user's file.
    const QString copyPath = QDir(scratch.path()).filePath(QFileInfo(path).fileName());
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
        return Outcome::failure(QStringLiteral("cannot write a temporary copy: %1").arg(copy.errorString()));
    copy.close();

    auto store = std::make_unique<StandardContainer>();
    store->SetFolder(scratch.path() + QLatin1Char('/'));
    QString error;
    if (!store->LoadStandard(copyPath, &error))
        return Outcome::failure(error.isEmpty() ? QStringLiteral("not a standard file") : error);

    into = *store;
    into.SetFolder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    reading = found;
    return Outcome::success();
}

} // namespace gradix::tool
