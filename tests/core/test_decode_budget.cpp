// The reference strip's decoders share one pixel budget, and JPEG thumbnails are decoded
// scaled inside the decoder.
#include "formats/decode_budget.h"
#include "standards/thumbnail_cache.h"
#include "workspace_fixture.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace gradix;

namespace {

constexpr qint64 MB = 1 << 20;

} // namespace

class DecodeBudgetTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QStringList writePictures(const QString &stem, int count, const QSize &size)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << m_dir.filePath(QStringLiteral("%1%2.bmp").arg(stem).arg(i));
            if (!WriteFixturePicture(paths.last(), size, QColor::fromHsv(i * 50, 200, 200)).isEmpty()) return {};
        }
        return paths;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // As many decoding threads as a desktop machine has, whatever this one has.
        QThreadPool::globalInstance()->setMaxThreadCount(4);
    }

    void thumbnailDecodersShareTheBudget()
    {
        const QStringList paths = writePictures(QStringLiteral("p"), 6, QSize(1000, 1000));
        QCOMPARE(paths.size(), 6);
        constexpr qint64 onePicture = 1000 * 1000 * 4;
        ThumbnailCache cache(100, 5 * MB); // room for one picture at a time
        const std::vector<StripGlyph> glyphs = cache.Glyphs(paths);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(glyphs[size_t(i)].image.size(), QSize(70, 70));
            QCOMPARE(glyphs[size_t(i)].image.pixel(60, 5), QColor::fromHsv(i * 50, 200, 200).rgb());
        }
        QVERIFY2(cache.Budget().PeakHeld() >= onePicture && cache.Budget().PeakHeld() <= 5 * MB,
                 qPrintable(QString::number(cache.Budget().PeakHeld())));
        QCOMPARE(cache.Budget().Held(), qint64(0)); // every picture gave its memory back
    }

    void pictureLargerThanTheBudgetIsDecodedAlone()
    {
        QStringList paths = writePictures(QStringLiteral("small"), 3, QSize(1000, 1000));
        paths.insert(1, writePictures(QStringLiteral("large"), 1, QSize(2000, 2000)).value(0));
        ThumbnailCache cache(100, 5 * MB);
        const std::vector<StripGlyph> glyphs = cache.Glyphs(paths);
        for (const StripGlyph &glyph : glyphs) QCOMPARE(glyph.image.size(), QSize(70, 70));
        // The large one held its 16 MB (in 2 MB pages) with nothing beside it.
        const qint64 large = 2000 * 2000 * 4;
        const qint64 largeInPages = (large + 2 * MB - 1) / (2 * MB) * (2 * MB);
        QVERIFY2(cache.Budget().PeakHeld() >= large && cache.Budget().PeakHeld() <= largeInPages,
                 qPrintable(QString::number(cache.Budget().PeakHeld())));
        QCOMPARE(cache.Budget().Held(), qint64(0));
    }

    void jpegThumbnailIsDecodedScaled()
    {
        const QString path = m_dir.filePath(QStringLiteral("field.jpg"));
        QCOMPARE(WriteFixturePicture(path, QSize(1600, 1200), Qt::darkCyan), QString());
        ThumbnailCache cache;
        const QImage glyph = cache.Glyphs({path})[0].image;
        QCOMPARE(glyph.size(), QSize(69, 52));
        const QColor corner(glyph.pixel(65, 2));
        QVERIFY2(qAbs(corner.red() - QColor(Qt::darkCyan).red()) <= 6 && qAbs(corner.green() - QColor(Qt::darkCyan).green()) <= 6,
                 qPrintable(corner.name()));
        // 1/8 of 1600 × 1200 was decoded, not the whole picture.
        QVERIFY2(cache.Budget().PeakHeld() <= 200 * 150 * 4 + 64, qPrintable(QString::number(cache.Budget().PeakHeld())));
    }
};

QTEST_GUILESS_MAIN(DecodeBudgetTest)
#include "test_decode_budget.moc"
