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

std::vector<StripGlyph> ThumbnailCache::Glyphs(const QStringList &paths)
{
    struct Job {
        int index;
        QString path;
        QImage image;
    };
    std::vector<StripGlyph> glyphs(size_t(paths.size()));
    std::vector<Job> jobs;
    std::vector<QFileInfo> infos;
    infos.reserve(size_t(paths.size()));
    ++m_useCounter;

    for (int i = 0; i < paths.size(); ++i) {
        QFileInfo info(paths.at(i));
        infos.push_back(info);
        if (!info.isFile())
            continue;
        glyphs[size_t(i)].exists = true;
        auto it = m_entries.find(paths.at(i));
        if (it != m_entries.end() && it->size == info.size() && it->modified == info.lastModified()) {
            it->lastUse = m_useCounter;
            glyphs[size_t(i)].image = it->image;
        } else {
            jobs.push_back({i, paths.at(i), {}});
        }
    }

    if (!jobs.empty()) {
        // Every glyph fits in 70 × 70, so a decode covering that loses nothing.
        DecodeBudget *budget = &m_budget;
        QtConcurrent::blockingMap(jobs, [budget](Job &job) {
            const QSize atLeast(StripGlyphSide, StripGlyphSide);
            job.image = MakeStripGlyph(LoadImageFileAtLeast(job.path, atLeast, nullptr, budget).image);
        });
        for (Job &job : jobs) {
            const QFileInfo &info = infos[size_t(job.index)];
            glyphs[size_t(job.index)].image = job.image;
            m_entries.insert(job.path, Entry{info.size(), info.lastModified(), job.image, m_useCounter});
        }
        Trim();
    }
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
