#pragma once
#include "formats/file_stamp.h"
#include "formats/decode_budget.h"
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace gradix {

// The glyph of one reference-strip button.
struct StripGlyph {
    bool exists = false;  // the picture file exists
    QImage image;         // the picture fitted into 70 pixels; null when it could not be read
    bool pending = false; // not held yet: its decode was handed to the caller (HeldGlyphs)
};

// One glyph to decode: the position it is for, the file as it was when asked (its size and
// time go with the glyph into the cache) and, once decoded, the glyph.
struct GlyphJob {
    int index = 0;
    QString path;
    FileStamp stamp;
    QImage image;
};

// The picture fitted into 70 pixels (longer side 70 or 69), smoothly rescaled.
QImage MakeStripGlyph(const QImage &picture);

// Glyphs of the reference strip, kept by path and rebuilt when a file's size or
// modification time changes. Pictures not yet held are decoded and rescaled in
// parallel; the result keeps the order of the request. The decoders share one pixel
// budget, so large pictures wait for each other instead of all being held at once, and a
// JPEG is decoded at the smallest scale that still covers its glyph.
class ThumbnailCache {
public:
    static constexpr qint64 DefaultDecodeBudget = qint64(256) << 20;

    explicit ThumbnailCache(int capacity = 1000, qint64 decodeBudget = DefaultDecodeBudget);

    std::vector<StripGlyph> Glyphs(const QStringList &paths);
    // The glyphs held now, without decoding: a picture not held is marked pending and,
    // when `jobs` is given, listed there to be decoded by Decoder() and handed to Keep().
    std::vector<StripGlyph> HeldGlyphs(const QStringList &paths, std::vector<GlyphJob> *jobs = nullptr);
    // Decodes one job's glyph; it touches only the shared decode budget, so it may run on
    // any thread while the cache lives.
    std::function<GlyphJob(GlyphJob)> Decoder();
    void Keep(const std::vector<GlyphJob> &decoded);
    int Size() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    const DecodeBudget &Budget() const { return m_budget; }

private:
    struct Entry {
        FileStamp stamp;
        QImage image;
        quint64 lastUse = 0;
    };
    void Trim();

    QHash<QString, Entry> m_entries;
    int m_capacity;
    quint64 m_useCounter = 0;
    DecodeBudget m_budget;
};

} // namespace gradix
