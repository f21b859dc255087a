// The reference strip's decoders share one pixel budget, and JPEG thumbnails are decoded
// scaled inside the decoder.
#include "formats/decode_budget.h"
#include "formats/image_io.h"
#include "standards/thumbnail_cache.h"
#include "workspace_fixture.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace gradix;

namespace {

constexpr qint64 MB = 1 << 20;

// The mean difference of all channels of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * a.width() * a.height());
}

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

    void scaledDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("whole when nothing is asked") << "f.jpg" << QSize() << QSize(1600, 1200);
        QTest::newRow("1/8 covers a thumbnail") << "f.jpg" << QSize(70, 70) << QSize(200, 150);
        QTest::newRow("exactly 1/2") << "f.jpg" << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("one pixel more than 1/2 takes 5/8") << "f.jpg" << QSize(801, 600) << QSize(1000, 750);
        QTest::newRow("the taller side decides") << "f.jpg" << QSize(10, 1100) << QSize(1600, 1200);
        QTest::newRow("larger than the picture: whole") << "f.jpg" << QSize(3000, 3000) << QSize(1600, 1200);
        QTest::newRow("odd size rounds up") << "odd.jpg" << QSize(1, 1) << QSize(126, 1);
        QTest::newRow("a bitmap decodes whole") << "f.bmp" << QSize(70, 70) << QSize(1600, 1200);
    }
    void scaledDecode()
    {
        QFETCH(QString, file);
        QFETCH(QSize, atLeast);
        QFETCH(QSize, decoded);
        const QString path = m_dir.filePath(file);
        const QSize full = file == QLatin1String("odd.jpg") ? QSize(1001, 7) : QSize(1600, 1200);
        if (!QFile::exists(path)) QCOMPARE(WriteFixturePicture(path, full, Qt::darkRed), QString());
        QSize fullSize;
        QString error;
        const QImage image = LoadImageFile(path, DecodeOptions{atLeast, nullptr}, &fullSize, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), decoded);
        QCOMPARE(fullSize, full);
        // The same picture as the whole decode rescaled smoothly, within JPEG's own error.
        const QImage reference = LoadImageFile(path).scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(meanDifference(image, reference) < 4.0, qPrintable(QString::number(meanDifference(image, reference))));
    }
};

QTEST_GUILESS_MAIN(DecodeBudgetTest)
#include "test_decode_budget.moc"
