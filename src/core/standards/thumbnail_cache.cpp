#include "standards/thumbnail_cache.h"
#include "formats/image_io.h"
#include "measure/view_geometry.h"
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace gradix {
namespace {
constexpr int StripGlyphSide = 70;
}

QImage MakeStripGlyph(const QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    const QSize size = StripGlyphSize(picture.width(), picture.height());
    if (size.isEmpty())
        return {};
    QImage source = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ThumbnailCache::ThumbnailCache(int capacity, qint64 decodeBudget)
    : m_capacity(std::max(capacity, 1)), m_budget(decodeBudget) {}

std::vector<StripGlyph> ThumbnailCache::HeldGlyphs(const QStringList &paths, std::vector<GlyphJob> *jobs)
{
    std::vector<StripGlyph> glyphs(size_t(paths.size()));
    ++m_useCounter;
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths.at(i));
        if (!info.isFile())
            continue;
        StripGlyph &glyph = glyphs[size_t(i)];
        glyph.exists = true;
        auto it = m_entries.find(paths.at(i));
        if (it != m_entries.end() && it->stamp == FileStamp(info)) {
            it->lastUse = m_useCounter;
            glyph.image = it->image;
            continue;
        }
        glyph.pending = true;
        if (jobs)
            jobs->push_back(GlyphJob{i, paths.at(i), FileStamp(info), {}});
    }
    return glyphs;
}

std::function<GlyphJob(GlyphJob)> ThumbnailCache::Decoder()
{
    // Every glyph fits in 70 × 70, so a decode covering that loses nothing.
    return [budget = &m_budget](GlyphJob job) {
        const QSize atLeast(StripGlyphSide, StripGlyphSide);
        job.image = MakeStripGlyph(LoadImageFileAtLeast(job.path, atLeast, nullptr, budget).image);
        return job;
    };
}

void ThumbnailCache::Keep(const std::vector<GlyphJob> &decoded)
{
    for (const GlyphJob &job : decoded)
        m_entries.insert(job.path, Entry{job.stamp, job.image, m_useCounter});
    Trim();
}

std::vector<StripGlyph> ThumbnailCache::Glyphs(const QStringList &paths)
{
    std::vector<GlyphJob> jobs;
    std::vector<StripGlyph> glyphs = HeldGlyphs(paths, &jobs);
    if (jobs.empty())
        return glyphs;
    const std::function<GlyphJob(GlyphJob)> decode = Decoder();
    QtConcurrent::blockingMap(jobs, [&decode](GlyphJob &job) { job = decode(std::move(job)); });
    for (const GlyphJob &job : jobs) {
        StripGlyph &glyph = glyphs[size_t(job.index)];
        glyph.image = job.image;
        glyph.pending = false;
    }
    Keep(jobs);
    return glyphs;
}

void ThumbnailCache::Trim()
{
    if (m_entries.size() <= m_capacity)
        return;
    // Drop the entries used longest ago until the cache holds its capacity again.
    std::vector<quint64> uses;
    uses.reserve(size_t(m_entries.size()));
    for (const Entry &e : std::as_const(m_entries))
        uses.push_back(e.lastUse);
    const size_t excess = size_t(m_entries.size() - m_capacity);
    std::nth_element(uses.begin(), uses.begin() + long(excess) - 1, uses.end());
    const quint64 cutoff = uses[excess - 1];
    for (auto it = m_entries.begin(); it != m_entries.end() && m_entries.size() > m_capacity;) {
        if (it->lastUse <= cutoff)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace gradix
