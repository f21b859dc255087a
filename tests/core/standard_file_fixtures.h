#pragma once
// Shared by the tests of the standard store: the file's layout, byte helpers and a
// digest of a folder's tree.
#include "standards/standard_container.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>
#include <cstdint>
#include <cstring>

namespace standard_files {

using gradix::LengthUnit;
using gradix::StandardContainer;

// File layout, written out here independently of the store's own writer.
constexpr int FileSize = 514276;
constexpr int Slots = 276;
constexpr int SlotSize = 10280;
constexpr int slot(int i) { return Slots + i * SlotSize; }
// Offsets inside a current-format slot.
constexpr int SName = 0, STitle = 100, SPixel = 256, SUnit = 264, SMagn = 268, SCount = 272, SCurrent = 276, SNames = 280;

inline QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int k = 0; k < 4; ++k) b[k] = char((uint32_t(v) >> (8 * k)) & 0xFF);
    return b;
}
inline int32_t get32(const QByteArray &b, int off)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | uint8_t(b[off + k]);
    return int32_t(v);
}
inline void put(QByteArray &b, int off, const QByteArray &bytes) { b.replace(off, bytes.size(), bytes); }
inline void put32(QByteArray &b, int off, int32_t v) { put(b, off, le32(v)); }
inline void putF64(QByteArray &b, int off, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int k = 0; k < 8; ++k) b[off + k] = char((v >> (8 * k)) & 0xFF);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file and folder under root with a digest of its content: equal trees mean
// nothing on disk changed.
inline QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        entries << (it.fileInfo().isDir() ? rel + QLatin1Char('/')
                                          : rel + QLatin1Char(' ') + QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    entries.sort();
    return entries;
}

// A writable standard with scales, each listing images whose picture files exist.
inline bool makeStandard(StandardContainer &s, const QString &name, const QList<QPair<QString, QStringList>> &scales)
{
    if (!s.NewStandard(name, QStringLiteral("Название"))) return false;
    for (const auto &scale : scales) {
        if (!s.AddScale(scale.first, QStringLiteral("Название шкалы"), 1.0f, LengthUnit::Pixel, 100)) return false;
        for (const QString &image : scale.second)
            if (!s.AppendImage(image) || !writeFile(s.GetImagePath(), "BM" + image.toUtf8())) return false;
    }
    return bool(s.SaveStandard());
}

inline QStringList imageNames(const StandardContainer &s, int i)
{
    QStringList names;
    for (int j = 0; j < s.GetImageCount(i); ++j) names << s.GetImageName(i, j);
    return names;
}

inline QStringList scaleNames(const StandardContainer &s)
{
    QStringList names;
    for (int i = 0; i < s.GetScaleCount(); ++i) names << s.GetScaleName(i);
    return names;
}

} // namespace standard_files
