#pragma once
#include "outcome.h"
#include <QByteArray>
#include <QString>

namespace gradix {

// Writes a whole file atomically (write, flush, rename): on failure the old file stays whole.
Outcome writeFileAtomically(const QString &path, const QByteArray &data);

// Reads a whole file whose size must lie within [minSize, maxSize]; the size is checked
// before anything is read. Messages name the file.
Outcome readFileBounded(const QString &path, qint64 minSize, qint64 maxSize, QByteArray &out);

// "«name»" for messages: the file name of a path in guillemets.
QString quotedFileName(const QString &path);

} // namespace gradix
