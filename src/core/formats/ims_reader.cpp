// The run-length ".ims" picture format (read only). A 24-byte header (planes at 15,
// width at 18, height at 20, little-endian 16-bit), then `height` rows, top row first;
// each row holds one packed run per plane (grey, or red, green, blue): a 16-bit packed
// length N and N bytes where b > 192 means b − 192 copies of the next byte and any other
// byte is one literal pixel.
#include "formats/byte_cursor.h"
#include "formats/image_codecs.h"

#include <QVector>

namespace gradix::imagecodec {
namespace {

constexpr qint64 HeaderSize = 24;
constexpr int RunMarker = 192;
constexpr int LongestRun = 255 - RunMarker;

// The fewest packed bytes that can hold `width` pixels: runs of 63 at two bytes each,
// and a single leftover pixel as one literal byte.
qint64 fewestPackedBytes(qint64 width)
{
    const qint64 rest = width % LongestRun;
    return 2 * (width / LongestRun) + (rest == 0 ? 0 : rest == 1 ? 1 : 2);
}

class ImsDecoder {
public:
    ImsDecoder(const QByteArray &bytes, const QString &name, QString *error)
        : m_bytes(bytes), m_name(name), m_error(error) {}

    QImage decode()
    {
        if (m_bytes.size() < HeaderSize)
            return fail(QStringLiteral("файл короче заголовка (%1 байт из %2)").arg(m_bytes.size()).arg(HeaderSize));
        ByteReader in(m_bytes);
        const int planes = in.u8(15) <= 1 ? 1 : 3;
        const qint64 width = in.u16(18);
        const qint64 height = in.u16(20);
        if (width == 0 || height == 0)
            return fail(QStringLiteral("неверные размеры %1 × %2").arg(width).arg(height));
        if (!withinLimits(width, height))
            return refuse(m_error, tooLargeMessage(m_name, width, height));
        const qint64 fewestRowBytes = planes * (2 + fewestPackedBytes(width));
        if (HeaderSize + height * fewestRowBytes > m_bytes.size())
            return fail(QStringLiteral("файл обрезан: в нём нет места для %1 строк").arg(height));

        QImage image = allocateRgb32(width, height);
        if (image.isNull()) return refuse(m_error, outOfMemoryMessage(m_name));
        QVector<uint8_t> red(width), green(width), blue(width);
        m_pos = HeaderSize;
        for (qint64 y = 0; y < height; ++y) {
            auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
            if (!unpackRun(red.data(), width, y)) return QImage();
            if (planes == 1) {
                for (qint64 x = 0; x < width; ++x) dst[x] = qRgb(red[x], red[x], red[x]);
                continue;
            }
            if (!unpackRun(green.data(), width, y) || !unpackRun(blue.data(), width, y)) return QImage();
            for (qint64 x = 0; x < width; ++x) dst[x] = qRgb(red[x], green[x], blue[x]);
        }
        return image;
    }

private:
    QImage fail(const QString &reason) { return refuse(m_error, damagedMessage(m_name, reason)); }

    bool unpackRun(uint8_t *out, qint64 width, qint64 row)
    {
        const QString where = QStringLiteral("строка %1").arg(row + 1);
        if (m_pos + 2 > m_bytes.size()) {
            fail(QStringLiteral("файл обрезан (%1)").arg(where));
            return false;
        }
        const qint64 packed = uint8_t(m_bytes[m_pos]) | (qint64(uint8_t(m_bytes[m_pos + 1])) << 8);
        m_pos += 2;
        const qint64 end = m_pos + packed;
        if (end > m_bytes.size()) {
            fail(QStringLiteral("длина сжатой строки выходит за конец файла (%1)").arg(where));
            return false;
        }
        qint64 filled = 0;
        while (m_pos < end) {
            const int b = uint8_t(m_bytes[m_pos++]);
            int count = 1;
            int value = b;
            if (b > RunMarker) {
                if (m_pos >= end) {
                    fail(QStringLiteral("байт повтора без значения (%1)").arg(where));
                    return false;
                }
                count = b - RunMarker;
                value = uint8_t(m_bytes[m_pos++]);
            }
            if (filled + count > width) {
                fail(QStringLiteral("сжатая строка длиннее ширины рисунка (%1)").arg(where));
                return false;
            }
            std::fill(out + filled, out + filled + count, uint8_t(value));
            filled += count;
        }
        if (filled != width) {
            fail(QStringLiteral("сжатая строка короче ширины рисунка (%1)").arg(where));
            return false;
        }
        return true;
    }

    const QByteArray &m_bytes;
    const QString &m_name;
    QString *m_error;
    qint64 m_pos = 0;
};

} // namespace

QImage decodeIms(const QByteArray &bytes, const QString &name, QString *error)
{
    return ImsDecoder(bytes, name, error).decode();
}

} // namespace gradix::imagecodec
