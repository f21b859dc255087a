#pragma once
#include "formats/file_stamp.h"
#include "formats/image_io.h"
#include <QAtomicInt>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <optional>

template <typename T> class QFutureWatcher;

namespace gradix {

// One field picture as the field view needs it.
struct FieldPicture {
    QString path;
    QImage image;   // the picture at its own size, or at its drawn size when that is smaller
    QSize fullSize; // the picture's own size: what measurements and the view's geometry use
    QString error;  // why a file that exists gave no picture
    bool exists = false;

    bool IsReduced() const { return !image.isNull() && image.size() != fullSize; }
    // Shows as sharp as the whole picture at this drawn size.
    bool Covers(const QSize &drawn) const
    {
        return !image.isNull()
            && (image.size() == fullSize || (image.width() >= drawn.width() && image.height() >= drawn.height()));
    }
};

// The pictures of the field view: the current field, decoded at the size it is drawn
// (a JPEG at the smallest reduction that covers it, then smoothly rescaled to it; other
// kinds whole, then rescaled), and its neighbours in the list decoded ahead in the background, so that moving to the
// next field shows a picture from memory. Held pictures are kept by path together with
// the file's size and modification time; one whose file has changed or gone is never
// served. At most `budgetBytes` of pixels are held (the current picture always).
// Decoding runs on a pool of its own; results come back to this object's thread.
class FieldPictureSource : public QObject {
    Q_OBJECT
public:
    // Three camera fields of 4000 × 3000 at their own size.
    static constexpr qint64 DefaultBudget = qint64(3) * 4000 * 3000 * 4;

    explicit FieldPictureSource(qint64 budgetBytes = DefaultBudget, QObject *parent = nullptr);
    ~FieldPictureSource() override;

    // The size a picture of a given full size is drawn at now; none: its own size.
    // Held pictures that no longer cover their drawn size are let go, except the current
    // one, which stays (shown enlarged) until a covering decode replaces it
    // (sharperPicture); the neighbours are decoded again. A picture shown before stays
    // held until the next Prefetch says whether it is still a neighbour.
    void SetDrawnSize(WantedSize drawnSize);

    // The picture of `path`, which becomes the current one: the held picture when its
    // unchanged file was decoded at a size that covers the drawn size, else decoded now.
    FieldPicture Show(const QString &path);

    // Decodes these files (the next and the previous field) in the background at their
    // drawn size, in this order, as far as the budget allows beside the current picture;
    // held pictures of other files are let go.
    void Prefetch(const QStringList &paths);

    // The picture of `path` at its own size (for the report): the held one when it is
    // whole and its file unchanged, else decoded now. Held pictures stay as they are.
    FieldPicture WholePicture(const QString &path) const;

    // Nothing held, nothing current (all fields closed).
    void Clear();
    // Waits until the background decoding has ended and its results are taken in.
    void WaitForIdle();

    bool Holds(const QString &path) const { return m_held.contains(path); }
    qint64 HeldBytes() const;
    const QString &CurrentPath() const { return m_current; }
    // Files decoded so far, on any thread.
    int DecodeCount() const { return m_decodes.loadRelaxed(); }

signals:
    // The current field's picture now covers its drawn size: Show it again to take it.
    void sharperPicture(const QString &path);

private:
    struct Decoded {
        FieldPicture picture;
        std::optional<FileStamp> stamp; // none when the file changed while it was read
    };
    struct Held {
        FieldPicture picture;
        FileStamp stamp;
    };
    using Watcher = QFutureWatcher<Decoded>;

    static Decoded Decode(const QString &path, const WantedSize &drawnSize, QAtomicInt *counter);
    QSize DrawnSizeOf(const QSize &fullSize) const;
    const Held *Fresh(const QString &path) const;
    bool Wanted(const QString &path) const;
    void Start(const QString &path);
    void StartNeighbours();
    void Finished(const QString &path, Watcher *watcher);
    void TakeIn(const QString &path, const Decoded &decoded);
    bool MakeRoom(qint64 bytes, int priority);

    QThreadPool m_pool;
    qint64 m_budget;
    WantedSize m_drawnSize;
    QString m_current;
    QStringList m_neighbours;
    QHash<QString, Held> m_held;
    QHash<QString, Watcher *> m_jobs; // the latest decode started for each path
    mutable QAtomicInt m_decodes;
};

} // namespace gradix
