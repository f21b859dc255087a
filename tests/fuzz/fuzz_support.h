#pragma once
// Shared by the fuzz targets: scratch files for the readers that take a path, the inputs
// of fixed-size formats, and the check of a round-trip property.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gradix::fuzz {

// A path in a folder of the process's own (in memory where the system has /dev/shm).
inline QString ScratchPath(const char *name)
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/gradix-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/gradix-fuzz-XXXXXX"));
    return folder.filePath(QString::fromLatin1(name));
}

// The scratch file of this name, rewritten with each input.
inline QString WriteScratch(const char *name, const QByteArray &bytes)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// The input as given and, for a format of fixed size, the input padded with zeros to that
// size: the padded form lets small inputs (and the seeds kept in the repository) reach
// the checks of the content instead of stopping at the size check.
inline std::vector<QByteArray> Variants(const uint8_t *data, size_t size, qint64 fixedSize)
{
    std::vector<QByteArray> variants;
    variants.emplace_back(reinterpret_cast<const char *>(data), qsizetype(size));
    if (qint64(size) < fixedSize) {
        QByteArray padded = variants.front();
        padded.resize(qsizetype(fixedSize), '\0');
        variants.push_back(padded);
    }
    return variants;
}

// A round trip that does not hold is a fault of its own: stop as a crash does.
inline void Require(bool holds, const char *property)
{
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

inline QByteArray ReadScratch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace gradix::fuzz
