// Hostile pictures: sizes the data cannot fill are refused before pixel memory is taken,
// and every refusal says what is wrong (truncated, not a picture, unsupported, too large,
// damaged at a byte).
#include "formats/image_io.h"
#include "picture_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


using namespace gradix;

namespace {

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The growth of this process's peak resident memory over one load: the kernel's peak is
// reset to the present first (/proc/self/clear_refs, "5").
struct MeasuredLoad {
    bool measured = false;
    QImage image;
    QString error;
    qint64 peakGrowth = 0;
};

qint64 statusField(const QByteArray &status, const char *field)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

MeasuredLoad loadMeasured(const QString &path)
{
    MeasuredLoad load;
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return load;
    reset.close();
    const qint64 before = statusField(readAll(QStringLiteral("/proc/self/status")), "VmRSS:");
    load.image = LoadImageFile(path, &load.error);
    const qint64 peak = statusField(readAll(QStringLiteral("/proc/self/status")), "VmHWM:");
    load.measured = before > 0 && peak > 0;
    load.peakGrowth = peak - before;
    return load;
}

constexpr qint64 MB = 1 << 20;

// One row of `width` grey pixels of value 100 packed as runs of 63 and a shorter last one.
QByteArray packedImsRow(int width)
{
    QByteArray packed;
    for (int left = width; left > 0; left -= 63) packed += Bytes({192 + qMin(left, 63), 100});
    return Bytes({int(packed.size() & 0xFF), int(packed.size() >> 8)}) + packed;
}

// 15000 × 16000 grey (7.7 MB of runs) whose last row decodes one pixel short.
QByteArray imsWithDamagedLastRow()
{
    const QByteArray row = packedImsRow(15000);
    QByteArray rows;
    rows.reserve(row.size() * 16000);
    for (int y = 0; y < 15999; ++y) rows += row;
    rows += packedImsRow(14999);
    return MakeImsBytes(1, 15000, 16000, rows);
}

// An RLE8 picture of runs of 255 pixels: a real picture of width × height.
QByteArray plausibleRle8(int width, int height)
{
    QByteArray rle;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) rle += Bytes({qMin(left, 255), y % 256});
        rle += Bytes({0, 0});
    }
    rle += Bytes({0, 1});
    return MakeBmpBytes(width, height, 8, 1, GreyPalette(256), rle);
}

} // namespace

class DecodeBoundsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    MeasuredLoad load(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeAll(path, bytes)) return {};
        MeasuredLoad load = loadMeasured(path);
        QFile::remove(path);
        return load;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!loadMeasured(QStringLiteral(GRADIX_TEST_DATA "/images/rgb24.bmp")).measured)
            QSKIP("this kernel does not let a process reset its peak memory (/proc/self/clear_refs)");
    }

    // A picture the data can fill is decoded, and the measurement sees its pixels: the
    // limit below is not met by accident.
    void plausiblePictureTakesItsMemory()
    {
        const MeasuredLoad run = load(QStringLiteral("real.bmp"), plausibleRle8(4000, 3000));
        QVERIFY2(!run.image.isNull(), qPrintable(run.error));
        QCOMPARE(run.image.size(), QSize(4000, 3000));
        QVERIFY2(run.peakGrowth >= 40 * MB, qPrintable(QStringLiteral("peak growth %1 MB").arg(run.peakGrowth / MB)));
    }

    void bombsRefusedWithLittleMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fault");
        const QVector<QRgb> grey256 = GreyPalette(256);
        QTest::newRow("RLE8 15000 x 16000, nothing but the end mark (1,080 bytes)")
            << "a.bmp" << MakeBmpBytes(15000, 16000, 8, 1, grey256, Bytes({0, 1})) << "не хватит на рисунок 15000 × 16000";
        QTest::newRow("RLE8 15000 x 16000, one pixel")
            << "b.bmp" << MakeBmpBytes(15000, 16000, 8, 1, grey256, Bytes({1, 7, 0, 1})) << "не хватит на рисунок";
        QByteArray skips = Bytes({1, 7});
        for (int i = 0; i < 62; ++i) skips += Bytes({0, 2, 255, 255});
        QTest::newRow("RLE8 15000 x 16000 covered by skips")
            << "c.bmp" << MakeBmpBytes(15000, 16000, 8, 1, grey256, skips + Bytes({0, 1})) << "не хватит на рисунок";
        QTest::newRow("RLE4 30000 x 8000, nothing but the end mark")
            << "d.bmp" << MakeBmpBytes(30000, 8000, 4, 2, GreyPalette(16), Bytes({0, 1})) << "не хватит на рисунок 30000 × 8000";
        QTest::newRow(".ims 15000 x 16000 of 7.7 MB, last row damaged")
            << "e.ims" << imsWithDamagedLastRow() << "строка 16000";
    }
    void bombsRefusedWithLittleMemory()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, fault);
        const MeasuredLoad run = load(name, data);
        QVERIFY(run.image.isNull());
        QVERIFY2(run.error.contains(QStringLiteral("«%1»").arg(name)) && run.error.contains(fault), qPrintable(run.error));
        // The file's own bytes are read whole; beyond them, next to nothing.
        const qint64 allowed = data.size() + 4 * MB;
        QVERIFY2(run.peakGrowth <= allowed, qPrintable(QStringLiteral("peak growth %1 KB, allowed %2 KB")
                                                            .arg(run.peakGrowth / 1024).arg(allowed / 1024)));
    }

    // Each refusal in full: the kind of fault, and the byte where it is known.
    void messagesNameTheFault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QByteArray jpeg = readAll(QStringLiteral(GRADIX_TEST_DATA "/images/colour.jpg"));
        QImage noise(64, 64, QImage::Format_RGB32);
        for (int i = 0; i < 64 * 64; ++i) noise.setPixel(i % 64, i / 64, qRgb(i * 7 % 256, i * 13 % 256, i * 29 % 256));
        QVERIFY(SaveImageFile(noise, m_dir.filePath(QStringLiteral("noise.jpg"))));
        const QByteArray noiseJpeg = readAll(m_dir.filePath(QStringLiteral("noise.jpg")));
        const QVector<QRgb> grey2 = GreyPalette(2), grey256 = GreyPalette(256);

        QTest::newRow("JPEG of two bytes") << "a.jpg" << Bytes({0xFF, 0xD8})
            << "Файл изображения «a.jpg» обрезан: данные кончаются на байте 2, раньше заголовка кадра.";
        QTest::newRow("JPEG cut inside a segment") << "b.jpg" << jpeg.left(10)
            << "Файл изображения «b.jpg» обрезан: данные кончаются на байте 10, раньше заголовка кадра.";
        const int cut = int(noiseJpeg.size() * 3 / 4);
        QTest::newRow("JPEG cut in its picture data") << "c.jpg" << noiseJpeg.left(cut)
            << QStringLiteral("Файл изображения «c.jpg» обрезан: данные изображения обрываются на байте %1").arg(cut);
        QTest::newRow("GIF named .jpg") << "d.jpg" << QByteArray("GIF89a\x01\x00\x01\x00")
            << "Файл «d.jpg» не является изображением JPEG: в начале нет метки FF D8.";
        QTest::newRow("JPEG with a stray byte between segments") << "e.jpg" << Bytes({0xFF, 0xD8, 0x42, 0xFF, 0xD9})
            << "Файл изображения «e.jpg» повреждён в байте 2: неверная структура JPEG.";

        QTest::newRow("BMP of two bytes") << "f.bmp" << QByteArray("BM")
            << "Файл изображения «f.bmp» обрезан: файл из 2 байт кончается внутри заголовка.";
        QTest::newRow("JPEG named .bmp") << "g.bmp" << jpeg
            << "Файл «g.bmp» не является изображением BMP: в начале нет подписи «BM».";
        QTest::newRow("BMP missing most of its rows") << "h.bmp" << MakeBmpBytes(100, 100, 24, 0, {}, QByteArray(300, '\0'))
            << "Файл изображения «h.bmp» обрезан: данные пикселей неполны (300 байт из 30000).";
        QTest::newRow("BMP with a JPEG inside") << "i.bmp" << MakeBmpBytes(1, 1, 24, 4, {}, QByteArray(4, '\0'))
            << "Формат файла изображения «i.bmp» не поддерживается: сжатие 4 при 24 битах на пиксель.";
        QTest::newRow("BMP 30001 wide") << "j.bmp" << MakeBmpBytes(30001, 1, 24, 0, {}, QByteArray(90004, '\0'))
            << "Изображение «j.bmp» слишком велико: 30001 × 1 пикселей (допустимо не более 30000 пикселей по стороне "
               "и 250000000 пикселей всего).";
        QTest::newRow("RLE8 run past the row") << "k.bmp" << MakeBmpBytes(2, 2, 8, 1, grey2, Bytes({2, 1, 0, 0, 3, 1, 0, 1}))
            << "Файл изображения «k.bmp» повреждён в байте 66: сжатые данные выходят за пределы рисунка.";
        QTest::newRow("RLE8 end mark before any pixel") << "l.bmp" << MakeBmpBytes(1000, 1000, 8, 1, grey256, Bytes({0, 0, 0, 1}))
            << "Файл изображения «l.bmp» повреждён в байте 1080: метка конца рисунка стоит раньше первого пикселя.";
        QTest::newRow("RLE8 without its end mark") << "m.bmp" << MakeBmpBytes(2, 2, 8, 1, grey2, Bytes({2, 1, 0, 0}))
            << "Файл изображения «m.bmp» обрезан: сжатые данные обрываются на байте 66 без метки конца рисунка.";
        QTest::newRow("RLE8 far larger than its data") << "n.bmp" << MakeBmpBytes(15000, 16000, 8, 1, grey256, Bytes({0, 1}))
            << "Файл изображения «n.bmp» повреждён: сжатых данных (2 байт) не хватит на рисунок 15000 × 16000 пикселей "
               "(не более 1000 пикселей на байт).";

        QTest::newRow(".ims shorter than its header") << "o.ims" << QByteArray(23, '\0')
            << "Файл изображения «o.ims» обрезан: файл короче заголовка (23 байт из 24).";
        QTest::newRow(".ims without room for its rows") << "p.ims" << MakeImsBytes(1, 1, 2, Bytes({1, 0, 5}))
            << "Файл изображения «p.ims» обрезан: в файле из 27 байт нет места для 2 строк.";
        QTest::newRow(".ims run byte without its value") << "q.ims" << MakeImsBytes(1, 3, 1, Bytes({3, 0, 1, 2, 0xC1}))
            << "Файл изображения «q.ims» повреждён в байте 28: байт повтора без значения (строка 1).";
        QTest::newRow(".ims second row too long") << "r.ims" << MakeImsBytes(1, 2, 2, Bytes({2, 0, 1, 2, 2, 0, 0xC3, 9}))
            << "Файл изображения «r.ims» повреждён в байте 30: сжатая строка длиннее ширины рисунка (строка 2).";
    }
    void messagesNameTheFault()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeAll(path, data));
        QString error;
        QVERIFY(LoadImageFile(path, &error).isNull());
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(DecodeBoundsTest)
#include "test_decode_bounds.moc"
