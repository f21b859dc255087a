#include "formats/byte_cursor.h"
#include "formats/image_io.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(GRADIX_TEST_DATA "/images/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A Windows bitmap with a 40-byte header, the given palette (B, G, R, 0 entries) and
// pixel bytes; the colour count is the palette's and the pixel offset follows the palette
// unless given.
QByteArray makeBmp(int32_t width, int32_t height, int bpp, uint32_t compression, const QVector<QRgb> &palette,
                   const QByteArray &pixels, int64_t coloursUsed = -1, int64_t pixelOffset = -1)
{
    const int headerEnd = 14 + 40;
    const int offset = pixelOffset >= 0 ? int(pixelOffset) : headerEnd + 4 * int(palette.size());
    ByteWriter w(qMax(offset, headerEnd + 4 * int(palette.size())));
    w.u8(0, 'B');
    w.u8(1, 'M');
    w.u32(2, uint32_t(offset + pixels.size()));
    w.u32(10, uint32_t(offset));
    w.u32(14, 40);
    w.i32(18, width);
    w.i32(22, height);
    w.u16(26, 1);
    w.u16(28, uint16_t(bpp));
    w.u32(30, compression);
    w.u32(34, uint32_t(pixels.size()));
    w.u32(46, uint32_t(coloursUsed >= 0 ? coloursUsed : palette.size()));
    for (int i = 0; i < palette.size(); ++i) {
        w.u8(headerEnd + 4 * i, uint8_t(qBlue(palette[i])));
        w.u8(headerEnd + 4 * i + 1, uint8_t(qGreen(palette[i])));
        w.u8(headerEnd + 4 * i + 2, uint8_t(qRed(palette[i])));
    }
    return w.data() + pixels;
}

// An .ims file: the 24-byte header, then the given row bytes.
QByteArray makeIms(uint8_t planes, uint16_t width, uint16_t height, const QByteArray &rows)
{
    ByteWriter w(24);
    w.u8(15, planes);
    w.u16(18, width);
    w.u16(20, height);
    return w.data() + rows;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) out.append(char(uint8_t(v)));
    return out;
}

// A flat colour in the left 32 columns, noise to the right (which makes the quality
// show in the file size).
const QRgb Flat = qRgb(200, 120, 40);
QImage noisyPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < 32 ? Flat : random.generate() | 0xFF000000u);
    return image;
}

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255),
           Black = qRgb(0, 0, 0);

} // namespace

class ImageIoTest : public QObject {
    Q_OBJECT
private slots:
    void bmpFromAnotherTool_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("24 bits, 40-byte header") << "rgb24.bmp" << QSize(16, 16);
        QTest::newRow("24 bits, 124-byte header") << "rgb24_v5.bmp" << QSize(16, 16);
        QTest::newRow("24 bits, 12-byte core header") << "core24.bmp" << QSize(16, 16);
        QTest::newRow("4-bit palette, 12-byte core header") << "core_pal.bmp" << QSize(16, 16);
        QTest::newRow("32-bit bit fields") << "rgb32.bmp" << QSize(16, 16);
        QTest::newRow("16-bit 5-6-5 bit fields") << "rgb565.bmp" << QSize(16, 16);
        QTest::newRow("4-bit palette") << "pal4.bmp" << QSize(16, 16);
        QTest::newRow("8-bit palette") << "pal8.bmp" << QSize(16, 20);
        QTest::newRow("RLE8") << "rle8.bmp" << QSize(16, 20);
    }
    void bmpFromAnotherTool()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QString error;
        const QImage image = LoadImageFile(fixture(file), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), size);
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Red));
        QCOMPARE(QColor(image.pixel(15, 0)), QColor(Green));
        QCOMPARE(QColor(image.pixel(0, 15)), QColor(Blue));
        QCOMPARE(QColor(image.pixel(15, 15)), QColor(White));
        QCOMPARE(QColor(image.pixel(7, 8)), QColor(Blue));
        QCOMPARE(QColor(image.pixel(8, 7)), QColor(Green));
        if (size.height() == 20) { // the grey strip below: white at the left to black at the right
            QCOMPARE(QColor(image.pixel(0, 17)), QColor(White));
            QCOMPARE(QColor(image.pixel(5, 18)), QColor(qRgb(170, 170, 170)));
            QCOMPARE(QColor(image.pixel(15, 19)), QColor(Black));
        }
    }
    void monochromeBmp()
    {
        const QImage image = LoadImageFile(fixture(QStringLiteral("mono.bmp")));
        QCOMPARE(image.size(), QSize(16, 8));
        QCOMPARE(QColor(image.pixel(7, 0)), QColor(Black));
        QCOMPARE(QColor(image.pixel(8, 7)), QColor(White));
    }

    void jpegFromAnotherTool()
    {
        QString error;
        const QImage colour = LoadImageFile(fixture(QStringLiteral("colour.jpg")), &error);
        QVERIFY2(!colour.isNull(), qPrintable(error));
        QCOMPARE(colour.format(), QImage::Format_RGB32);
        QCOMPARE(colour.size(), QSize(32, 32));
        const auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
        };
        QVERIFY(near(colour.pixel(4, 4), Red));
        QVERIFY(near(colour.pixel(27, 4), Green));
        QVERIFY(near(colour.pixel(4, 27), Blue));
        QVERIFY(near(colour.pixel(27, 27), White));
        // The unused byte of every pixel is 0xFF, as Format_RGB32 requires.
        const auto *raw = reinterpret_cast<const uint32_t *>(colour.constScanLine(13));
        for (int x = 0; x < 32; ++x) QCOMPARE(raw[x] >> 24, 0xFFu);

        const QImage grey = LoadImageFile(fixture(QStringLiteral("grey.jpg")), &error);
        QVERIFY2(!grey.isNull(), qPrintable(error));
        QCOMPARE(grey.format(), QImage::Format_RGB32);
        const QList<QPair<QPoint, int>> levels = {{{4, 4}, 0}, {{27, 4}, 85}, {{4, 27}, 170}, {{27, 27}, 255}};
        for (const auto &[at, level] : levels) {
            const QRgb p = grey.pixel(at);
            QCOMPARE(qRed(p), qGreen(p));
            QCOMPARE(qGreen(p), qBlue(p));
            QVERIFY2(qAbs(qRed(p) - level) <= 3, qPrintable(QString::number(qRed(p))));
        }
    }

    // Every fixture cut short is refused with a message naming the file; nothing is
    // shown half-decoded.
    void truncatedFilesRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("keep");
        for (const char *name : {"rgb24.bmp", "core24.bmp", "core_pal.bmp", "rgb32.bmp", "rgb565.bmp", "pal4.bmp", "pal8.bmp", "mono.bmp"}) {
            const qint64 size = QFileInfo(fixture(QString::fromLatin1(name))).size();
            QTest::addRow("%s, last byte missing", name) << name << int(size - 1);
            QTest::addRow("%s, half", name) << name << int(size / 2);
        }
        const qint64 rleSize = QFileInfo(fixture(QStringLiteral("rle8.bmp"))).size();
        QTest::newRow("RLE8 without its end mark") << "rle8.bmp" << int(rleSize - 2);
        QTest::newRow("RLE8 in the middle of the data") << "rle8.bmp" << int(rleSize - 100);
        QTest::newRow("BMP, file header only") << "rgb24.bmp" << 14;
        QTest::newRow("JPEG without its end") << "colour.jpg" << 331;
        QTest::newRow("JPEG, half") << "colour.jpg" << 200;
        QTest::newRow("JPEG, header only") << "colour.jpg" << 20;
        QTest::newRow("grey JPEG, half") << "grey.jpg" << 120;
    }
    void truncatedFilesRefused()
    {
        QFETCH(QString, file);
        QFETCH(int, keep);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QVERIFY(writeAll(path, readAll(fixture(file)).left(keep)));
        QString error;
        QVERIFY(LoadImageFile(path, &error).isNull());
        QVERIFY2(error.contains(QStringLiteral("«%1»").arg(file)), qPrintable(error));
        // A refusal leaves nothing behind that spoils the next picture.
        QVERIFY(!LoadImageFile(fixture(file)).isNull());
    }

    void handMadeBmpRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fault");
        const QVector<QRgb> grey2 = {Black, White};
        const QByteArray row4(4, '\0');

        // 65535 × 65535 claimed by a 12-byte core header in a 30-byte file.
        ByteWriter core(30);
        core.u8(0, 'B');
        core.u8(1, 'M');
        core.u32(10, 26);
        core.u32(14, 12);
        core.u16(18, 65535);
        core.u16(20, 65535);
        core.u16(22, 1);
        core.u16(24, 24);
        QTest::newRow("65535 x 65535 in 30 bytes") << core.data() << "слишком велико";
        QTest::newRow("30001 wide") << makeBmp(30001, 1, 24, 0, {}, QByteArray(90004, '\0')) << "слишком велико";
        QTest::newRow("too many pixels") << makeBmp(20000, 20000, 24, 0, {}, row4) << "слишком велико";
        QTest::newRow("claims more rows than it holds") << makeBmp(100, 100, 24, 0, {}, QByteArray(300, '\0')) << "обрезан";
        QTest::newRow("zero width") << makeBmp(0, 1, 24, 0, {}, row4) << "размеры";
        QTest::newRow("zero height") << makeBmp(1, 0, 24, 0, {}, row4) << "размеры";
        QTest::newRow("negative width") << makeBmp(-1, 1, 24, 0, {}, row4) << "размеры";
        QTest::newRow("7 bits per pixel") << makeBmp(1, 1, 7, 0, {}, row4) << "глубина цвета";
        QTest::newRow("embedded JPEG") << makeBmp(1, 1, 24, 4, {}, row4) << "сжатие";
        QTest::newRow("RLE8 on 24 bits") << makeBmp(1, 1, 24, 1, {}, row4) << "сжатие";
        QTest::newRow("bit fields on 8 bits") << makeBmp(1, 1, 8, 3, {}, row4) << "сжатие";
        QTest::newRow("palette larger than 2^bpp")
            << makeBmp(1, 1, 1, 0, QVector<QRgb>(3, White), row4, 3) << "палитра";
        QTest::newRow("palette runs into the pixels")
            << makeBmp(1, 1, 8, 0, grey2, row4, 0, 14 + 40 + 8) << "палитра";
        QByteArray farOffset = makeBmp(1, 1, 24, 0, {}, row4);
        farOffset[11] = 0x10; // 4096 + 54
        QTest::newRow("pixel offset beyond the file") << farOffset << "смещение";
        QTest::newRow("pixel offset inside the header") << makeBmp(1, 1, 24, 0, {}, row4, 0, 20) << "смещение";
        QByteArray twoPlanes = makeBmp(1, 1, 24, 0, {}, row4);
        twoPlanes[26] = 2;
        QTest::newRow("two planes") << twoPlanes << "плоскост";
        QByteArray oddHeader = makeBmp(1, 1, 24, 0, {}, row4);
        oddHeader[14] = 64;
        QTest::newRow("64-byte header") << oddHeader << "заголовок";
        QTest::newRow("not a BMP") << QByteArray("GIF89a and more bytes here") << "BM";

        // RLE8 on a 2 × 2 picture: runs and escapes reaching outside.
        QTest::newRow("RLE run longer than the row") << makeBmp(2, 2, 8, 1, grey2, bytes({3, 1, 0, 1})) << "за пределы";
        QTest::newRow("RLE rows beyond the height")
            << makeBmp(2, 2, 8, 1, grey2, bytes({2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 1})) << "за пределы";
        QTest::newRow("RLE skip beyond the picture") << makeBmp(2, 2, 8, 1, grey2, bytes({1, 1, 0, 2, 3, 0, 0, 1})) << "за пределы";
        QTest::newRow("RLE literal pixels beyond the row")
            << makeBmp(2, 2, 8, 1, grey2, bytes({0, 3, 1, 1, 1, 0, 0, 1})) << "за пределы";
        QTest::newRow("RLE literal pixels beyond the file") << makeBmp(2, 2, 8, 1, grey2, bytes({0, 4, 1})) << "обрезан";
        QTest::newRow("RLE without an end mark") << makeBmp(2, 2, 8, 1, grey2, bytes({2, 1, 0, 0})) << "обрезан";
        QTest::newRow("RLE4 run longer than the row") << makeBmp(2, 2, 4, 2, grey2, bytes({3, 0x11, 0, 1})) << "за пределы";
        QTest::newRow("RLE stored top-down") << makeBmp(2, -2, 8, 1, grey2, bytes({0, 1})) << "сверху вниз";
    }
    void handMadeBmpRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, fault);
        QString error;
        QVERIFY(DecodeBmp(data, &error).isNull());
        QVERIFY2(error.contains(fault), qPrintable(error));
    }

    void handMadeBmpDecoded()
    {
        const QVector<QRgb> palette = {Black, Red, Green, Blue};
        QString error;

        // Top-down 24 bits: the first row in the file is the top row.
        const QImage topDown = DecodeBmp(makeBmp(1, -2, 24, 0, {}, bytes({0, 0, 255, 0, 255, 0, 0, 0})), &error);
        QVERIFY2(!topDown.isNull(), qPrintable(error));
        QCOMPARE(QColor(topDown.pixel(0, 0)), QColor(Red));
        QCOMPARE(QColor(topDown.pixel(0, 1)), QColor(Blue));

        // 32 bits without bit fields: the fourth byte is ignored, whatever it holds.
        const QImage plain32 = DecodeBmp(makeBmp(1, 1, 32, 0, {}, bytes({10, 20, 30, 0})), &error);
        QCOMPARE(QColor(plain32.pixel(0, 0)), QColor(qRgb(30, 20, 10)));

        // RLE8 on 4 × 3: an encoded run, literal pixels with padding, a skip, and pixels
        // the data never reaches, which keep palette entry 0.
        const QImage rle8 = DecodeBmp(makeBmp(4, 3, 8, 1, palette,
                                              bytes({2, 1, 0, 0,                // bottom row: red red . .
                                                     0, 3, 2, 3, 1, 0, 0, 0,    // middle row: green blue red .
                                                     0, 2, 1, 0, 1, 3, 0, 1})), // skip 1 right; top row: . blue . .
                                      &error);
        QVERIFY2(!rle8.isNull(), qPrintable(error));
        const QVector<QRgb> expected8 = {Black, Blue, Black, Black, Green, Blue, Red, Black, Red, Red, Black, Black};
        for (int i = 0; i < expected8.size(); ++i)
            QCOMPARE(QColor(rle8.pixel(i % 4, i / 4)), QColor(expected8[i]));

        // RLE4: nibbles alternate within an encoded run; literal nibbles high first.
        const QImage rle4 = DecodeBmp(makeBmp(7, 1, 4, 2, palette, bytes({3, 0x12, 0, 3, 0x30, 0x10, 0, 1})), &error);
        QVERIFY2(!rle4.isNull(), qPrintable(error));
        const QVector<QRgb> expected4 = {Red, Green, Red, Blue, Black, Red, Black};
        for (int x = 0; x < 7; ++x) QCOMPARE(QColor(rle4.pixel(x, 0)), QColor(expected4[x]));

        // An index past a short palette is black, not whatever lies after the palette.
        const QImage shortPalette = DecodeBmp(makeBmp(2, 1, 8, 0, {White}, bytes({0, 7, 0, 0}), 1), &error);
        QCOMPARE(QColor(shortPalette.pixel(0, 0)), QColor(White));
        QCOMPARE(QColor(shortPalette.pixel(1, 0)), QColor(Black));

        // 16 bits without bit fields are 5-5-5.
        const QImage rgb555 = DecodeBmp(makeBmp(2, 1, 16, 0, {}, bytes({0x00, 0x7C, 0x1F, 0x00})), &error);
        QCOMPARE(QColor(rgb555.pixel(0, 0)), QColor(Red));
        QCOMPARE(QColor(rgb555.pixel(1, 0)), QColor(Blue));

        // 16-bit bit fields (5-6-5) given after a 40-byte header.
        QByteArray masks = bytes({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
        QByteArray fields = makeBmp(2, 1, 16, 3, {}, QByteArray(), 0, 14 + 40 + 12);
        fields.replace(14 + 40, 12, masks);
        fields += bytes({0x00, 0xF8, 0x1F, 0x00});
        const QImage rgb565 = DecodeBmp(fields, &error);
        QVERIFY2(!rgb565.isNull(), qPrintable(error));
        QCOMPARE(QColor(rgb565.pixel(0, 0)), QColor(Red));
        QCOMPARE(QColor(rgb565.pixel(1, 0)), QColor(Blue));
    }

    // The two examples of the .ims format and its damaged forms.
    void imsExamples()
    {
        QString error;
        const QImage grey = DecodeIms(makeIms(1, 4, 1, bytes({3, 0, 0xC3, 0x10, 0x20})), &error);
        QVERIFY2(!grey.isNull(), qPrintable(error));
        QCOMPARE(grey.format(), QImage::Format_RGB32);
        QCOMPARE(grey.size(), QSize(4, 1));
        const int levels[] = {16, 16, 16, 32};
        for (int x = 0; x < 4; ++x) QCOMPARE(QColor(grey.pixel(x, 0)), QColor(qRgb(levels[x], levels[x], levels[x])));

        for (uint8_t planes : {2, 3, 255}) {
            const QImage colour = DecodeIms(makeIms(planes, 1, 1, bytes({2, 0, 0xC1, 0xC8, 1, 0, 0x64, 1, 0, 0x32})), &error);
            QVERIFY2(!colour.isNull(), qPrintable(error));
            QCOMPARE(QColor(colour.pixel(0, 0)), QColor(qRgb(200, 100, 50)));
        }

        // Planes 0 is one grey plane too; rows run top first.
        const QImage twoRows = DecodeIms(makeIms(0, 2, 2, bytes({2, 0, 5, 6, 1, 0, 0xC2, 9})), &error);
        QVERIFY2(twoRows.isNull(), "the second row's run byte has no value byte");
        const QImage rows = DecodeIms(makeIms(0, 2, 2, bytes({2, 0, 5, 6, 2, 0, 0xC2, 9})), &error);
        QVERIFY2(!rows.isNull(), qPrintable(error));
        QCOMPARE(QColor(rows.pixel(1, 0)), QColor(qRgb(6, 6, 6)));
        QCOMPARE(QColor(rows.pixel(0, 1)), QColor(qRgb(9, 9, 9)));

        // The same through the file loader, both spellings.
        QTemporaryDir dir;
        for (const char *name : {"a.ims", "a.IMS"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QVERIFY(writeAll(path, makeIms(1, 4, 1, bytes({3, 0, 0xC3, 0x10, 0x20}))));
            QCOMPARE(LoadImageFile(path).pixel(3, 0), qRgb(32, 32, 32));
        }
    }
    void imsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fault");
        QTest::newRow("shorter than the header") << QByteArray(23, '\0') << "короче заголовка";
        QTest::newRow("zero width") << makeIms(1, 0, 1, bytes({0, 0})) << "размеры";
        QTest::newRow("zero height") << makeIms(1, 1, 0, bytes({1, 0, 5})) << "размеры";
        QTest::newRow("65535 x 65535 in 30 bytes") << makeIms(1, 65535, 65535, QByteArray(6, '\0')) << "слишком велико";
        QTest::newRow("20000 x 10000 in 30 bytes") << makeIms(1, 20000, 10000, QByteArray(6, '\0')) << "обрезан";
        QTest::newRow("three planes need three runs a row") << makeIms(3, 1, 1, bytes({1, 0, 5, 1, 0, 5})) << "обрезан";
        QTest::newRow("run decodes to more than the width") << makeIms(1, 2, 1, bytes({2, 0, 0xC3, 7})) << "длиннее";
        QTest::newRow("literals exceed the width") << makeIms(1, 2, 1, bytes({3, 0, 1, 2, 3})) << "длиннее";
        QTest::newRow("run decodes to fewer than the width") << makeIms(1, 3, 1, bytes({2, 0, 1, 2})) << "короче ширины";
        QTest::newRow("run byte without its value") << makeIms(1, 3, 1, bytes({3, 0, 1, 2, 0xC1, 9})) << "без значения";
        QTest::newRow("packed length past the end") << makeIms(1, 2, 1, bytes({200, 0, 1, 2})) << "за конец файла";
        QTest::newRow("second plane cut off") << makeIms(2, 2, 1, bytes({2, 0, 1, 2, 2, 0, 1, 2, 5})) << "обрезан";
    }
    void imsRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, fault);
        QString error;
        QVERIFY(DecodeIms(data, &error).isNull());
        QVERIFY2(error.contains(fault), qPrintable(error));
    }

    // The extension picks the reader, compared case-sensitively with the listed spellings.
    void extensionTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("loads");
        QTest::newRow(".bmp") << "a.bmp" << "rgb24.bmp" << true;
        QTest::newRow(".BMP") << "a.BMP" << "rgb24.bmp" << true;
        QTest::newRow(".Bmp") << "a.Bmp" << "rgb24.bmp" << false;
        QTest::newRow(".jpg") << "a.jpg" << "colour.jpg" << true;
        QTest::newRow(".JPG") << "a.JPG" << "colour.jpg" << true;
        QTest::newRow(".jpeg") << "a.jpeg" << "colour.jpg" << true;
        QTest::newRow(".JPEG") << "a.JPEG" << "colour.jpg" << true;
        QTest::newRow(".Jpg") << "a.Jpg" << "colour.jpg" << false;
        QTest::newRow(".jpG") << "a.jpG" << "colour.jpg" << false;
        QTest::newRow(".Jpeg") << "a.Jpeg" << "colour.jpg" << false;
        QTest::newRow(".png") << "a.png" << "rgb24.bmp" << false;
        QTest::newRow("no extension") << "bmp" << "rgb24.bmp" << false;
        QTest::newRow("last period counts") << "a.bmp.txt" << "rgb24.bmp" << false;
        QTest::newRow("two periods") << "a.txt.bmp" << "rgb24.bmp" << true;
    }
    void extensionTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeAll(path, readAll(fixture(source))));
        QString error = QStringLiteral("stale");
        const QImage image = LoadImageFile(path, &error);
        QVERIFY2(!image.isNull() == loads, qPrintable(error));
        QVERIFY(error.isEmpty()); // no image for an unlisted extension, and no message either
    }
    void loaderRefusals()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(LoadImageFile(dir.filePath(QStringLiteral("missing.bmp")), &error).isNull());
        QVERIFY2(error.contains(QStringLiteral("«missing.bmp»")), qPrintable(error));

        // A folder whose name looks like a picture is not one.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
        QVERIFY(LoadImageFile(dir.filePath(QStringLiteral("folder.jpg")), &error).isNull());
        QVERIFY(!error.isEmpty());

        // The content must match the extension: JPEG bytes in a .bmp are refused.
        const QString wrong = dir.filePath(QStringLiteral("wrong.bmp"));
        QVERIFY(writeAll(wrong, readAll(fixture(QStringLiteral("colour.jpg")))));
        QVERIFY(LoadImageFile(wrong, &error).isNull());
        QVERIFY2(error.contains(QStringLiteral("«wrong.bmp»")), qPrintable(error));
        const QString wrongJpeg = dir.filePath(QStringLiteral("wrong.jpg"));
        QVERIFY(writeAll(wrongJpeg, readAll(fixture(QStringLiteral("rgb24.bmp")))));
        QVERIFY(LoadImageFile(wrongJpeg, &error).isNull());
        QVERIFY2(error.contains(QStringLiteral("«wrong.jpg»")), qPrintable(error));

        // Decoders on bytes speak of "the picture" without a name.
        QVERIFY(DecodeJpeg(QByteArray(5, 'x'), &error).isNull());
        QVERIFY(error.startsWith(QStringLiteral("Изображение")));
    }

    void bmpRoundTrip()
    {
        // 5 pixels wide: each 15-byte row is padded to 16.
        QImage picture(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(x * 50, y * 100, 255 - x * 10 - y));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("round.bmp"));
        const Outcome saved = SaveImageFile(picture, path);
        QVERIFY2(saved.ok(), qPrintable(saved.message()));

        const QByteArray file = readAll(path);
        QCOMPARE(file.size(), 54 + 16 * 3);
        ByteReader in(file);
        QCOMPARE(file.left(2), QByteArray("BM"));
        QCOMPARE(in.u32(2), uint32_t(file.size()));
        QCOMPARE(in.u32(10), 54u);
        QCOMPARE(in.u32(14), 40u);
        QCOMPARE(in.i32(18), 5);
        QCOMPARE(in.i32(22), 3); // positive: bottom row first
        QCOMPARE(in.u16(26), uint16_t(1));
        QCOMPARE(in.u16(28), uint16_t(24));
        QCOMPARE(in.u32(30), 0u);
        QCOMPARE(in.u32(34), 48u);
        QCOMPARE(in.i32(38), 2835);
        QCOMPARE(in.i32(42), 2835);
        QCOMPARE(in.u32(46), 0u);
        // The first stored pixel is the bottom-left one, blue first.
        QCOMPARE(file.mid(54, 3), bytes({253, 200, 0}));

        const QImage back = LoadImageFile(path);
        QCOMPARE(back, picture);
        // Another reader sees the same pixels.
        QCOMPARE(QImage(path, "BMP").convertToFormat(QImage::Format_RGB32), picture);

        // Other pixel formats are written as their colours.
        const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
        QVERIFY(SaveImageFile(indexed, path).ok());
        QCOMPARE(LoadImageFile(path), indexed.convertToFormat(QImage::Format_RGB32));
    }
    // Pictures of several megabytes live in memory of their own; they behave like any other.
    void largePictureRoundTrip()
    {
        QImage picture(1500, 1000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.bmp"));
        QVERIFY(SaveImageFile(picture, path).ok());
        QImage back = LoadImageFile(path);
        QCOMPARE(back, picture);
        const QImage copy = back;
        back.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(copy.pixel(0, 0), picture.pixel(0, 0));
        QCOMPARE(back.pixel(0, 0), qRgb(1, 2, 3));
        QCOMPARE(LoadImageFile(path).scaled(150, 100).size(), QSize(150, 100));
    }
    void jpegRoundTrip()
    {
        const QImage picture = noisyPicture(64, 48);
        QTemporaryDir dir;
        const QString low = dir.filePath(QStringLiteral("low.jpg"));
        const QString high = dir.filePath(QStringLiteral("high.JPEG"));
        const QString standard = dir.filePath(QStringLiteral("standard.jpeg"));
        const QString ninety = dir.filePath(QStringLiteral("ninety.jpg"));
        QVERIFY(SaveImageFileWithQuality(picture, low, 20).ok());
        QVERIFY(SaveImageFileWithQuality(picture, high, 95).ok());
        QVERIFY(SaveImageFile(picture, standard).ok());
        QVERIFY(SaveImageFileWithQuality(picture, ninety, 90).ok());
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
        QCOMPARE(readAll(standard), readAll(ninety)); // the default quality is 90

        for (const QString &path : {low, high}) {
            const QImage back = LoadImageFile(path);
            QCOMPARE(back.size(), picture.size());
            // The flat part of the picture survives either quality.
            const QRgb p = back.pixel(8, 8);
            QVERIFY2(qAbs(qRed(p) - qRed(Flat)) <= 6 && qAbs(qGreen(p) - qGreen(Flat)) <= 6 && qAbs(qBlue(p) - qBlue(Flat)) <= 6,
                     qPrintable(QColor(p).name()));
        }
        // Another decoder reads what we wrote.
        QCOMPARE(QImage(high, "JPEG").size(), picture.size());
    }
    void saveByExtension()
    {
        const QImage picture = noisyPicture(8, 8);
        QTemporaryDir dir;
        for (const char *name : {"a.png", "a.Bmp", "a.Jpg", "a.ims", "a.tif", "a"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            const Outcome o = SaveImageFile(picture, path);
            QVERIFY(!o.ok());
            QVERIFY(o.message().isEmpty());
            QVERIFY(!QFile::exists(path));
        }
        const QString png = dir.filePath(QStringLiteral("tool.png"));
        QVERIFY(SaveImageFile(picture, png, true).ok());
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), picture);

        const Outcome nothing = SaveImageFile(QImage(), dir.filePath(QStringLiteral("empty.bmp")));
        QVERIFY(!nothing.ok());
        QVERIFY(!nothing.message().isEmpty());
        const Outcome noFolder = SaveImageFile(picture, dir.filePath(QStringLiteral("missing/a.bmp")));
        QVERIFY(!noFolder.ok());
        QVERIFY(noFolder.message().contains(QStringLiteral("«a.bmp»")));
    }

    void numberedFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bitmap, numbered") << "/scans/scan.jpg" << 1 << 7 << true << "/scans/scan7.bmp";
        QTest::newRow("jpeg, not numbered") << "scan.bmp" << 2 << 7 << false << "scan.jpg";
        QTest::newRow("long jpeg") << "/a/scan.bmp" << 3 << 12 << true << "/a/scan12.jpeg";
        QTest::newRow("other type keeps the extension") << "/a/scan.JPG" << 0 << 3 << true << "/a/scan3.JPG";
        QTest::newRow("no extension") << "/a/scan" << 5 << 10 << true << "/a/scan10";
        QTest::newRow("no extension, typed") << "/a/scan" << 1 << 0 << true << "/a/scan0.bmp";
        QTest::newRow("period in a folder") << "/a.b/scan" << 2 << 1 << true << "/a.b/scan1.jpg";
        QTest::newRow("last period only") << "/a/x.y.bmp" << 2 << 4 << true << "/a/x.y4.jpg";
    }
    void numberedFileNames()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(bool, append);
        QFETCH(QString, expected);
        QCOMPARE(MakeNumberedFileName(path, type, number, append), expected);
    }
    void fileTitles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/a/b/img01.bmp" << "img01";
        QTest::newRow("two periods") << "/a/b/img.01.bmp" << "img.01";
        QTest::newRow("no extension") << "/a/b/img01" << "img01";
        QTest::newRow("period in a folder") << "/a.d/img" << "img";
        QTest::newRow("bare name") << "шкала.jpg" << "шкала";
    }
    void fileTitles()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(FileTitle(path), title);
    }
    void fitted_data()
    {
        QTest::addColumn<QSize>("graphic");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide into square") << QSize(400, 200) << QSize(300, 300) << 0.75f << QSize(300, 150);
        QTest::newRow("tall into square") << QSize(200, 400) << QSize(300, 300) << 0.75f << QSize(150, 300);
        QTest::newRow("enlarged") << QSize(100, 50) << QSize(300, 300) << 3.0f << QSize(300, 150);
        QTest::newRow("equal factors") << QSize(100, 100) << QSize(50, 50) << 0.5f << QSize(50, 50);
        // 200 × (1/3 in single precision) is 66.67: truncated, not rounded to 67.
        QTest::newRow("truncated") << QSize(300, 200) << QSize(100, 100) << (100.0f / 300.0f) << QSize(100, 66);
        QTest::newRow("empty graphic") << QSize(0, 10) << QSize(100, 100) << 1.0f << QSize(0, 0);
    }
    void fitted()
    {
        QFETCH(QSize, graphic);
        QFETCH(QSize, box);
        QFETCH(float, factor);
        QFETCH(QSize, size);
        const FittedSize f = DrawFitted(graphic.width(), graphic.height(), box.width(), box.height());
        QCOMPARE(f.factor, factor);
        QCOMPARE(QSize(f.width, f.height), size);
    }

    void moveBitmaps()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("old"));
        const QString target = dir.filePath(QStringLiteral("new/deeper"));
        QVERIFY(QDir().mkpath(source));
        for (const char *name : {"a.bmp", "B.BMP", "c.Bmp"})
            QVERIFY(writeAll(source + QLatin1Char('/') + QLatin1String(name), name));
        MoveBitmapFiles(source, target);
        QVERIFY(!QDir(source).exists()); // emptied, so removed
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), (QStringList{"B.BMP", "a.bmp", "c.Bmp"}));
        QCOMPARE(readAll(target + QStringLiteral("/c.Bmp")), QByteArray("c.Bmp"));

        // Other files, hidden files, folders and name clashes stay where they are.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/sub.bmp")));
        for (const char *name : {"a.bmp", "d.bmp", "e.jpg", ".hidden.bmp"})
            QVERIFY(writeAll(source + QLatin1Char('/') + QLatin1String(name), QByteArray("new ") + name));
        MoveBitmapFiles(source, target);
        QVERIFY(QDir(source).exists());
        QCOMPARE(QDir(source).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{".hidden.bmp", "a.bmp", "e.jpg", "sub.bmp"}));
        QCOMPARE(readAll(target + QStringLiteral("/a.bmp")), QByteArray("a.bmp")); // not replaced
        QCOMPARE(readAll(target + QStringLiteral("/d.bmp")), QByteArray("new d.bmp"));

        // A missing source only makes the target.
        MoveBitmapFiles(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("made")));
        QVERIFY(QDir(dir.filePath(QStringLiteral("made"))).exists());
    }
};

QTEST_GUILESS_MAIN(ImageIoTest)
#include "test_image_io.moc"
