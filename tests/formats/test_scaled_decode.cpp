// JPEG pictures decoded at a reduced size for drawing, against the whole decode rescaled
// to the same drawn size. The files are written by ImageMagick, so the chroma
// subsamplings, progressive scans and odd sizes are those of another encoder.
#include "formats/image_io.h"
#include "imagemagick_jpeg.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace gradix;

namespace {

// Smooth shading, a fine texture and hard-edged shapes: a shift of one pixel, a swapped
// colour or a wrong scale shows in the comparison, and the texture keeps it honest.
QImage specimen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(30 * std::sin(x * 0.15) * std::cos(y * 0.12));
            line[x] = qRgb(qBound(0, 40 + x * 150 / width + grain, 255), qBound(0, 60 + y * 120 / height + grain / 2, 255),
                           qBound(0, 200 - (x + y) * 100 / (width + height) - grain, 255));
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(width / 5, height / 4, width / 3, height / 3), QColor(250, 240, 20));
    painter.fillRect(QRect(width / 2, height / 2, width / 4, height / 5), QColor(10, 20, 120));
    painter.setPen(QPen(Qt::black, 5));
    painter.drawEllipse(QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4));
    return image;
}

bool writeJpeg(const QString &folder, const QSize &size, const QStringList &options, QString *path)
{
    *path = WriteJpegWithImageMagick(specimen(size.width(), size.height()), folder, options, 92);
    return !path->isEmpty();
}

struct Difference {
    double mean = 0;      // mean absolute difference per channel
    double within12 = 0;  // share of channel values that differ by 12 or less
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 sum = 0, close = 0, count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int delta : {qRed(la[x]) - qRed(lb[x]), qGreen(la[x]) - qGreen(lb[x]), qBlue(la[x]) - qBlue(lb[x])}) {
                sum += qAbs(delta);
                close += qAbs(delta) <= 12;
                ++count;
            }
        }
    }
    d.mean = double(sum) / double(count);
    d.within12 = double(close) / double(count);
    return d;
}

} // namespace

class TestScaledDecode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (ImageMagickConvert().isEmpty())
            QSKIP("ImageMagick's convert is not installed (scripts/install-deps.sh installs it)");
    }

    // The drawn size asked for, the reduced size expected from the library's 1/8, 1/4,
    // 1/2 (rounded up), and the whole decode rescaled to the drawn size as the reference.
    void scaledMatchesWholeDecodeRescaled_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<double>("meanLimit"); // mean absolute difference per channel, whole blocks

        const QStringList s420{QStringLiteral("-sampling-factor"), QStringLiteral("2x2")};
        const QStringList s422{QStringLiteral("-sampling-factor"), QStringLiteral("2x1")};
        const QStringList s444{QStringLiteral("-sampling-factor"), QStringLiteral("1x1")};
        const QStringList progressive{QStringLiteral("-interlace"), QStringLiteral("Plane")};
        const QStringList grey{QStringLiteral("-colorspace"), QStringLiteral("Gray")};

        QTest::newRow("4:2:0 baseline, a quarter exactly") << QSize(640, 480) << s420 << QSize(160, 120) << QSize(160, 120) << 1.5;
        QTest::newRow("4:2:0 baseline, one pixel past a quarter") << QSize(640, 480) << s420 << QSize(161, 120) << QSize(320, 240) << 1.5;
        QTest::newRow("4:2:0 progressive, an eighth") << QSize(640, 480) << s420 + progressive << QSize(61, 45) << QSize(80, 60) << 1.5;
        // At an eighth a 4:2:2 picture's colour is one value per 16 × 8 pixels, stretched
        // sideways: its colours are coarser than the block average.
        QTest::newRow("4:2:2 baseline, odd size, an eighth") << QSize(643, 481) << s422 << QSize(70, 52) << QSize(81, 61) << 5.0;
        QTest::newRow("4:2:2 progressive, odd size, a half") << QSize(643, 481) << s422 + progressive << QSize(300, 225) << QSize(322, 241) << 1.5;
        QTest::newRow("4:4:4 baseline, a quarter") << QSize(517, 389) << s444 << QSize(129, 97) << QSize(130, 98) << 1.5;
        QTest::newRow("4:4:4 progressive, height decides") << QSize(517, 389) << s444 + progressive << QSize(100, 98) << QSize(130, 98) << 1.5;
        QTest::newRow("grey baseline, a half") << QSize(517, 389) << grey << QSize(200, 150) << QSize(259, 195) << 1.5;
        QTest::newRow("grey progressive, an eighth") << QSize(517, 389) << grey + progressive << QSize(40, 30) << QSize(65, 49) << 1.5;
        QTest::newRow("4:2:0 drawn larger than half: whole") << QSize(640, 480) << s420 << QSize(321, 200) << QSize(640, 480) << 1.5;
        QTest::newRow("4:2:0 drawn enlarged: whole") << QSize(400, 300) << s420 << QSize(800, 600) << QSize(400, 300) << 1.5;
        QTest::newRow("tall 4:2:0 progressive, a quarter") << QSize(250, 900) << s420 + progressive << QSize(60, 220) << QSize(63, 225) << 1.5;
    }

    void scaledMatchesWholeDecodeRescaled()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, options);
        QFETCH(QSize, drawn);
        QFETCH(QSize, decoded);
        QFETCH(double, meanLimit);
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeJpeg(dir.path(), size, options, &path));

        QString error;
        const DecodedPicture picture = LoadImageFileAtLeast(path, drawn, &error);
        QVERIFY2(!picture.image.isNull(), qPrintable(error));
        QCOMPARE(picture.image.format(), QImage::Format_RGB32);
        QCOMPARE(picture.fullSize, size);
        QCOMPARE(picture.image.size(), decoded);
        QCOMPARE(picture.IsReduced(), decoded != size);

        // Pixel (x, y) of a picture reduced by d stands for the block of d × d pixels at
        // (d·x, d·y); the whole blocks are compared with the whole decode averaged over
        // the same blocks. A partial block at the right or bottom edge has no exact peer.
        const QImage whole = LoadImageFile(path, &error);
        QVERIFY2(!whole.isNull(), qPrintable(error));
        const int d = qRound(double(size.width()) / decoded.width());
        const QSize blocks(size.width() / d, size.height() / d);
        const QImage expected = whole.copy(0, 0, blocks.width() * d, blocks.height() * d)
                                    .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference diff = compare(picture.image.copy(QRect(QPoint(0, 0), blocks)), expected);
        QVERIFY2(diff.mean <= meanLimit && diff.within12 >= (meanLimit > 2 ? 0.85 : 0.99),
                 qPrintable(QStringLiteral("mean %1, within 12: %2").arg(diff.mean).arg(diff.within12)));

        // What the view shows: the reduced picture rescaled to the drawn size, against the
        // whole decode rescaled to it.
        const QImage shown = picture.image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference seen = compare(shown, whole.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY2(seen.mean <= 8.0, qPrintable(QStringLiteral("drawn: mean %1").arg(seen.mean)));
    }

    // The picture is rescaled, never cropped or shifted: the shapes stay where they are.
    // A decoder that wrote rows at the wrong stride or mixed colours fails here too.
    void shapesStayInPlace()
    {
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeJpeg(dir.path(), QSize(800, 600), {QStringLiteral("-sampling-factor"), QStringLiteral("2x2")}, &path));
        const DecodedPicture picture = LoadImageFileAtLeast(path, QSize(100, 75));
        QCOMPARE(picture.image.size(), QSize(100, 75));
        const QColor yellow = picture.image.pixelColor(28, 25); // inside the yellow box
        const QColor blue = picture.image.pixelColor(60, 45);   // inside the dark blue box
        QVERIFY2(yellow.red() > 200 && yellow.green() > 190 && yellow.blue() < 80, qPrintable(yellow.name()));
        QVERIFY2(blue.red() < 60 && blue.green() < 60 && blue.blue() > 80, qPrintable(blue.name()));
    }

    // An EXIF orientation is not applied, by either decode: the picture keeps the
    // orientation of its pixels, as the whole decode always has.
    void exifOrientationLeftAlone()
    {
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeJpeg(dir.path(), QSize(640, 480), {QStringLiteral("-orient"), QStringLiteral("RightTop")}, &path));
        const DecodedPicture picture = LoadImageFileAtLeast(path, QSize(150, 100));
        QCOMPARE(picture.fullSize, QSize(640, 480));
        QCOMPARE(picture.image.size(), QSize(160, 120));
        QCOMPARE(LoadImageFile(path).size(), QSize(640, 480));
    }

    // The memory of a large picture let go is taken by the next picture of the same size,
    // which is then wholly its own: no pixel of the first remains.
    void largePictureMemoryReused()
    {
        QTemporaryDir dir;
        const QString red = dir.filePath(QStringLiteral("red.jpg"));
        const QString blue = dir.filePath(QStringLiteral("blue.jpg"));
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(220, 30, 30));
        QVERIFY(SaveImageFile(picture, red).ok());
        picture.fill(QColor(30, 30, 220));
        QVERIFY(SaveImageFile(picture, blue).ok());

        QImage first = LoadImageFile(red);
        const uchar *memory = first.constBits();
        first = QImage();
        const QImage second = LoadImageFile(blue);
        QCOMPARE(second.constBits(), memory);
        for (const QPoint at : {QPoint(0, 0), QPoint(800, 600), QPoint(1599, 1199)}) {
            const QColor c = second.pixelColor(at);
            QVERIFY2(c.blue() > 200 && c.red() < 60, qPrintable(c.name()));
        }
        // A picture still in use keeps its memory: the next one gets memory of its own.
        const QImage third = LoadImageFile(red);
        QVERIFY(third.constBits() != second.constBits());
        QVERIFY(third.pixelColor(800, 600).red() > 200);
        QVERIFY(second.pixelColor(800, 600).blue() > 200);
    }

    // Other kinds are decoded whole; a damaged JPEG is refused at any size, naming the file.
    void otherKindsAndRefusals()
    {
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("field.bmp"));
        QVERIFY(SaveImageFile(specimen(320, 200), bmp).ok());
        DecodedPicture picture = LoadImageFileAtLeast(bmp, QSize(40, 25));
        QCOMPARE(picture.image.size(), QSize(320, 200));
        QCOMPARE(picture.fullSize, QSize(320, 200));
        QVERIFY(!picture.IsReduced());

        QString path;
        QVERIFY(writeJpeg(dir.path(), QSize(640, 480), {}, &path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(whole.left(whole.size() / 2));
        out.close();
        QString error;
        picture = LoadImageFileAtLeast(cut, QSize(80, 60), &error);
        QVERIFY(picture.image.isNull());
        QVERIFY(!picture.fullSize.isValid());
        QVERIFY2(error.contains(QStringLiteral("«cut.jpg»")), qPrintable(error));

        picture = LoadImageFileAtLeast(dir.filePath(QStringLiteral("missing.jpg")), QSize(80, 60), &error);
        QVERIFY(picture.image.isNull());
        QVERIFY2(error.contains(QStringLiteral("не найден")), qPrintable(error));

        // The same bytes in memory.
        picture = DecodeJpegAtLeast(whole, QSize(0, 0));
        QCOMPARE(picture.image.size(), QSize(80, 60));
        QCOMPARE(picture.fullSize, QSize(640, 480));
    }
};

QTEST_GUILESS_MAIN(TestScaledDecode)
#include "test_scaled_decode.moc"
