#include "project/field_picture_source.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <climits>

namespace gradix {

FieldPictureSource::FieldPictureSource(qint64 budgetBytes, QObject *parent) : QObject(parent), m_budget(budgetBytes)
{
    // The next and the previous field side by side; more would only slow the current one.
    m_pool.setMaxThreadCount(2);
}

FieldPictureSource::~FieldPictureSource()
{
    m_pool.clear();
    m_pool.waitForDone();
}

// Runs on the pool: nothing here touches the object. A file that changes while it is
// read gives a picture that is shown at most once and never held.
FieldPictureSource::Decoded FieldPictureSource::Decode(const QString &path, const WantedSize &drawnSize,
                                                      QAtomicInt *counter)
{
    Decoded decoded;
    decoded.picture.path = path;
    const std::optional<FileStamp> before = FileStamp::Of(path);
    decoded.picture.exists = before.has_value();
    if (!before)
        return decoded;
    counter->fetchAndAddRelaxed(1);
    const DecodedPicture picture = LoadImageFileAtLeast(path, drawnSize, &decoded.picture.error);
    decoded.picture.image = picture.image;
    decoded.picture.fullSize = picture.fullSize;
    // Rescaled here to the drawn size, as the view would at paint time: a picture
    // decoded ahead is then only copied to the screen when it is shown.
    const QSize drawn = drawnSize && !picture.image.isNull() ? drawnSize(picture.fullSize) : QSize();
    if (!drawn.isEmpty() && drawn.width() <= picture.image.width() && drawn.height() <= picture.image.height()
        && drawn != picture.image.size())
        decoded.picture.image = picture.image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::optional<FileStamp> after = FileStamp::Of(path);
    if (after && *after == *before)
        decoded.stamp = before;
    return decoded;
}

QSize FieldPictureSource::DrawnSizeOf(const QSize &fullSize) const
{
    return m_drawnSize ? m_drawnSize(fullSize) : fullSize;
}

const FieldPictureSource::Held *FieldPictureSource::Fresh(const QString &path) const
{
    const auto found = m_held.constFind(path);
    if (found == m_held.constEnd())
        return nullptr;
    const std::optional<FileStamp> now = FileStamp::Of(path);
    return now && *now == found->stamp ? &*found : nullptr;
}

bool FieldPictureSource::Wanted(const QString &path) const
{
    return path == m_current || m_neighbours.contains(path);
}

qint64 FieldPictureSource::HeldBytes() const
{
    qint64 bytes = 0;
    for (const Held &held : m_held)
        bytes += held.picture.image.sizeInBytes();
    return bytes;
}

void FieldPictureSource::SetDrawnSize(WantedSize drawnSize)
{
    m_drawnSize = std::move(drawnSize);
    const QStringList paths = m_held.keys();
    for (const QString &path : paths) {
        const FieldPicture &picture = m_held[path].picture;
        if (picture.Covers(DrawnSizeOf(picture.fullSize)))
            continue;
        if (path == m_current)
            Start(path); // shown enlarged meanwhile
        else
            m_held.remove(path);
    }
    StartNeighbours();
}

FieldPicture FieldPictureSource::Show(const QString &path)
{
    m_current = path;
    if (!FileStamp::Of(path)) {
        m_held.remove(path);
        FieldPicture missing;
        missing.path = path;
        return missing;
    }
    // A decode of this file under way has done part of the work: wait for it (one not
    // yet started runs here).
    if (Watcher *job = m_jobs.value(path)) {
        job->waitForFinished();
        Finished(path, job);
    }
    if (const Held *held = Fresh(path); held && held->picture.Covers(DrawnSizeOf(held->picture.fullSize)))
        return held->picture;

    const Decoded decoded = Decode(path, m_drawnSize, &m_decodes);
    m_held.remove(path);
    if (decoded.stamp && !decoded.picture.image.isNull()) {
        MakeRoom(decoded.picture.image.sizeInBytes(), 0);
        m_held.insert(path, Held{decoded.picture, *decoded.stamp});
    }
    return decoded.picture;
}

void FieldPictureSource::Prefetch(const QStringList &paths)
{
    m_neighbours.clear();
    for (const QString &path : paths)
        if (path != m_current && !m_neighbours.contains(path))
            m_neighbours << path;
    const QStringList heldPaths = m_held.keys();
    for (const QString &path : heldPaths)
        if (!Wanted(path))
            m_held.remove(path);

    StartNeighbours();
}

// Neighbours are usually pictures of the same camera: a neighbour is decoded only when
// one more picture the size of the current one fits beside those before it.
void FieldPictureSource::StartNeighbours()
{
    const auto current = m_held.constFind(m_current);
    const qint64 estimate = current != m_held.constEnd() ? current->picture.image.sizeInBytes() : 0;
    qint64 planned = estimate;
    for (const QString &path : std::as_const(m_neighbours)) {
        planned += estimate;
        if (planned > m_budget)
            break;
        if (const Held *held = Fresh(path); held && held->picture.Covers(DrawnSizeOf(held->picture.fullSize)))
            continue;
        if (!m_jobs.contains(path))
            Start(path);
    }
}

FieldPicture FieldPictureSource::WholePicture(const QString &path) const
{
    if (const Held *held = Fresh(path); held && !held->picture.IsReduced())
        return held->picture;
    return Decode(path, WantedSize(), &m_decodes).picture;
}

void FieldPictureSource::Clear()
{
    m_current.clear();
    m_neighbours.clear();
    m_held.clear();
}

void FieldPictureSource::WaitForIdle()
{
    while (!m_jobs.isEmpty()) {
        const auto job = m_jobs.begin();
        const QString path = job.key();
        Watcher *watcher = job.value();
        watcher->waitForFinished();
        Finished(path, watcher);
    }
}

void FieldPictureSource::Start(const QString &path)
{
    auto *watcher = new Watcher(this);
    // A decode started before for this path is superseded: its result is let go.
    m_jobs.insert(path, watcher);
    connect(watcher, &Watcher::finished, this, [this, path, watcher] { Finished(path, watcher); });
    watcher->setFuture(QtConcurrent::run(&m_pool, &FieldPictureSource::Decode, path, m_drawnSize, &m_decodes));
}

void FieldPictureSource::Finished(const QString &path, Watcher *watcher)
{
    watcher->deleteLater();
    if (m_jobs.value(path) != watcher)
        return; // superseded, or already taken in by Show
    m_jobs.remove(path);
    // Taken out of the future, so that the picture is not kept alive by a finished job
    // until its watcher is deleted.
    TakeIn(path, watcher->future().takeResult());
}

void FieldPictureSource::TakeIn(const QString &path, const Decoded &decoded)
{
    if (!Wanted(path) || !decoded.stamp || decoded.picture.image.isNull())
        return;
    const std::optional<FileStamp> now = FileStamp::Of(path);
    if (!now || *now != *decoded.stamp)
        return; // the file has been replaced since
    const QSize drawn = DrawnSizeOf(decoded.picture.fullSize);
    if (!decoded.picture.Covers(drawn)) {
        // Decoded for a smaller drawing than today's: again, at today's size.
        Start(path);
        return;
    }
    if (const Held *held = Fresh(path); held && held->picture.Covers(drawn))
        return;
    const int priority = path == m_current ? 0 : int(m_neighbours.indexOf(path)) + 1;
    m_held.remove(path);
    if (!MakeRoom(decoded.picture.image.sizeInBytes(), priority) && priority > 0)
        return;
    m_held.insert(path, Held{decoded.picture, *decoded.stamp});
    if (path == m_current)
        emit sharperPicture(path);
}

// Lets go of held pictures less wanted than `priority` (0 the current picture, k the
// k-th neighbour), least wanted first, until `bytes` more fit in the budget.
bool FieldPictureSource::MakeRoom(qint64 bytes, int priority)
{
    const auto priorityOf = [this](const QString &path) {
        if (path == m_current)
            return 0;
        const qsizetype index = m_neighbours.indexOf(path);
        return index < 0 ? INT_MAX : int(index) + 1;
    };
    qint64 held = HeldBytes();
    while (held + bytes > m_budget) {
        QString leastWanted;
        int lowest = priority;
        for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
            const int p = priorityOf(it.key());
            if (p > lowest) {
                lowest = p;
                leastWanted = it.key();
            }
        }
        if (leastWanted.isEmpty())
            return false;
        held -= m_held.take(leastWanted).picture.image.sizeInBytes();
    }
    return true;
}

} // namespace gradix
