#pragma once
#include "outcome.h"
#include <QByteArray>
#include <QString>
#include <functional>

namespace gradix {

// Writes a whole file atomically (write, flush, rename): on failure the old file stays whole.
Outcome writeFileAtomically(const QString &path, const QByteArray &data);

// Reads a whole file whose size must lie within [minSize, maxSize]; the size is checked
// before anything is read. Messages name the file.
Outcome readFileBounded(const QString &path, qint64 minSize, qint64 maxSize, QByteArray &out);

// The same checks and messages, but only the part of the file in use is read: first
// `headSize` bytes, then up to `usedSize(head)` bytes in all (kept within the file). A
// record file of fixed size (half a megabyte) whose header says how many of its slots
// hold anything need not be read whole, nor its pages faulted in, to open it. `fileSize`
// receives the size of the file.
Outcome readFileBoundedUsedPart(const QString &path, qint64 minSize, qint64 maxSize, qint64 headSize,
                                const std::function<qint64(const QByteArray &head)> &usedSize, QByteArray &out,
                                qint64 &fileSize);

// "«name»" for messages: the file name of a path in guillemets.
QString quotedFileName(const QString &path);

} // namespace gradix
