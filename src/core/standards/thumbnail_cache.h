#pragma once
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace gradix {

// The glyph of one reference-strip button.
struct StripGlyph {
    bool exists = false; // the picture file exists
    QImage image;        // the picture fitted into 70 pixels; null when it could not be read
};

// The picture fitted into 70 pixels (longer side 70 or 69), smoothly rescaled.
QImage MakeStripGlyph(const QImage &picture);

// Glyphs of the reference strip, kept by path and rebuilt when a file's size or
// modification time changes. Pictures not yet held are decoded and rescaled in
// parallel; the result keeps the order of the request.
class ThumbnailCache {
public:
    explicit ThumbnailCache(int capacity = 1000);

    std::vector<StripGlyph> Glyphs(const QStringList &paths);
    int Size() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
        quint64 lastUse = 0;
    };
    void Trim();

    QHash<QString, Entry> m_entries;
    int m_capacity;
    quint64 m_useCounter = 0;
};

} // namespace gradix
