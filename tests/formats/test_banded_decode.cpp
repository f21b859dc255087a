// Large sequential JPEG pictures are decoded in bands of rows side by side. Each band
// must give exactly the pixels of the whole decode, at every reduction, for every chroma
// subsampling and with restart markers; files the bands cannot read (progressive ones,
// files cut short) are left to the whole decode, which says what is wrong. The files are
// written by ImageMagick, another encoder than ours.
#include "formats/image_codecs.h"
#include "formats/image_io.h"
#include "imagemagick_jpeg.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace gradix;

namespace {

// Shading, a fine texture and hard edges, so that a band one row off or a colour mixed
// at a band's edge shows.
QImage specimen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(30 * std::sin(x * 0.31) * std::cos(y * 0.23));
            line[x] = qRgb(qBound(0, 40 + x * 150 / width + grain, 255), qBound(0, 60 + y * 120 / height + grain / 2, 255),
                           qBound(0, 200 - (x + y) * 100 / (width + height) - grain, 255));
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(width / 5, height / 3, width / 3, height / 3), QColor(250, 240, 20));
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4));
    return image;
}

QByteArray writeJpeg(const QString &folder, const QSize &size, const QStringList &options)
{
    const QString jpg = WriteJpegWithImageMagick(specimen(size.width(), size.height()), folder, options, 90);
    if (jpg.isEmpty())
        return {};
    QFile file(jpg);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList s420{QStringLiteral("-sampling-factor"), QStringLiteral("2x2")};
const QStringList s422{QStringLiteral("-sampling-factor"), QStringLiteral("2x1")};
const QStringList s444{QStringLiteral("-sampling-factor"), QStringLiteral("1x1")};
const QStringList restarts{QStringLiteral("-define"), QStringLiteral("jpeg:restart-interval=1")};
const QStringList progressive{QStringLiteral("-interlace"), QStringLiteral("Plane")};
const QStringList grey{QStringLiteral("-colorspace"), QStringLiteral("Gray")};

} // namespace

class TestBandedDecode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (ImageMagickConvert().isEmpty())
            QSKIP("ImageMagick's convert is not installed (scripts/install-deps.sh installs it)");
    }

    // Odd sizes, so bands end inside a block row and inside a chroma row.
    void bandsGiveThePixelsOfTheWholeDecode_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("4:2:0") << QSize(643, 481) << s420;
        QTest::newRow("4:2:2") << QSize(517, 389) << s422;
        QTest::newRow("4:4:4") << QSize(517, 389) << s444;
        QTest::newRow("grey") << QSize(517, 389) << grey;
        QTest::newRow("4:2:0 with restart markers") << QSize(643, 481) << s420 + restarts;
        QTest::newRow("4:2:0 tall") << QSize(150, 997) << s420;
    }
    void bandsGiveThePixelsOfTheWholeDecode()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QByteArray bytes = writeJpeg(dir.path(), size, options);
        QVERIFY(!bytes.isEmpty());
        for (int denominator : {1, 2, 4, 8}) {
            // The loader's own decode of a picture this small is the whole one.
            const QSize atLeast((size.width() + denominator - 1) / denominator, (size.height() + denominator - 1) / denominator);
            QString error;
            const DecodedPicture whole = DecodeJpegAtLeast(bytes, atLeast, &error);
            QVERIFY2(!whole.image.isNull(), qPrintable(error));
            QCOMPARE(whole.image.size(), atLeast);
            for (int bands : {1, 2, 3, 7}) {
                QImage banded(whole.image.size(), QImage::Format_RGB32);
                banded.fill(Qt::magenta);
                QVERIFY2(imagecodec::decodeJpegInBands(bytes, denominator, bands, banded),
                         qPrintable(QStringLiteral("1/%1 in %2 bands").arg(denominator).arg(bands)));
                QVERIFY2(banded == whole.image, qPrintable(QStringLiteral("1/%1 in %2 bands").arg(denominator).arg(bands)));
            }
        }
    }

    // Not for bands: the whole decode reads them (a progressive file) or refuses them
    // with its own message (a file cut short, a file whose size is not the image's).
    void filesTheBandsLeaveAlone()
    {
        QTemporaryDir dir;
        const QByteArray progressiveBytes = writeJpeg(dir.path(), QSize(320, 240), s420 + progressive);
        QVERIFY(!progressiveBytes.isEmpty());
        QImage image(320, 240, QImage::Format_RGB32);
        QVERIFY(!imagecodec::decodeJpegInBands(progressiveBytes, 1, 2, image));

        const QByteArray baseline = writeJpeg(dir.path(), QSize(320, 240), s420);
        QVERIFY(!baseline.isEmpty());
        QVERIFY(!imagecodec::decodeJpegInBands(baseline.left(baseline.size() * 2 / 3), 1, 2, image));
        QImage wrongSize(321, 240, QImage::Format_RGB32);
        QVERIFY(!imagecodec::decodeJpegInBands(baseline, 1, 2, wrongSize));
        QVERIFY(!imagecodec::decodeJpegInBands(QByteArray("not a picture"), 1, 2, image));
    }

    // A picture large enough for bands, through the loader: whole, and cut short, when it
    // is refused as the whole decode refuses it.
    void largePictureThroughTheLoader()
    {
        QTemporaryDir dir;
        const QByteArray bytes = writeJpeg(dir.path(), QSize(2600, 1700), s420);
        QVERIFY(!bytes.isEmpty());
        QString error;
        const QImage picture = DecodeJpeg(bytes, &error);
        QVERIFY2(!picture.isNull(), qPrintable(error));
        QCOMPARE(picture.size(), QSize(2600, 1700));
        QImage single(picture.size(), QImage::Format_RGB32);
        QVERIFY(imagecodec::decodeJpegInBands(bytes, 1, 1, single));
        QVERIFY(picture == single);
        const QColor yellow = picture.pixelColor(800, 800);
        QVERIFY2(yellow.red() > 200 && yellow.green() > 190 && yellow.blue() < 80, qPrintable(yellow.name()));

        const QImage cut = DecodeJpeg(bytes.left(bytes.size() / 2), &error);
        QVERIFY(cut.isNull());
        QVERIFY2(error.contains(QStringLiteral("обрываются")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestBandedDecode)
#include "test_banded_decode.moc"
