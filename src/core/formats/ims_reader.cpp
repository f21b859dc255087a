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

    QImage decode(DecodeBudget *budget)
    {
        if (m_bytes.size() < HeaderSize)
            return refuse(m_error, truncatedMessage(m_name, QStringLiteral("файл короче заголовка (%1 байт из %2)")
                                                                .arg(m_bytes.size()).arg(HeaderSize)));
        ByteReader in(m_bytes);
        m_planes = in.u8(15) <= 1 ? 1 : 3;
        m_width = in.u16(18);
        m_height = in.u16(20);
        if (m_width == 0 || m_height == 0)
            return refuse(m_error, damagedMessage(m_name, QStringLiteral("неверные размеры %1 × %2").arg(m_width).arg(m_height)));
        if (!withinLimits(m_width, m_height))
            return refuse(m_error, tooLargeMessage(m_name, m_width, m_height));
        const qint64 fewestRowBytes = m_planes * (2 + fewestPackedBytes(m_width));
        if (HeaderSize + m_height * fewestRowBytes > m_bytes.size())
            return refuse(m_error, truncatedMessage(m_name, QStringLiteral("в файле из %1 байт нет места для %2 строк")
                                                                .arg(m_bytes.size()).arg(m_height)));

        // Every row is checked before the pixel memory is taken: damaged data costs no
        // more than its own bytes.
        if (!walkRows(nullptr)) return QImage();
        QImage image = allocateRgb32(m_width, m_height, budget);
        if (image.isNull()) return refuse(m_error, outOfMemoryMessage(m_name));
        walkRows(&image);
        return image;
    }

private:
    // Unpacks every row, into `image` when given; false (with the message) at the first fault.
    bool walkRows(QImage *image)
    {
        QVector<uint8_t> red(m_width), green(m_width), blue(m_width);
        m_pos = HeaderSize;
        for (qint64 y = 0; y < m_height; ++y) {
            if (!unpackRun(red.data(), y)) return false;
            if (m_planes == 3 && (!unpackRun(green.data(), y) || !unpackRun(blue.data(), y))) return false;
            if (!image) continue;
            auto *dst = reinterpret_cast<QRgb *>(image->scanLine(int(y)));
            if (m_planes == 1)
                for (qint64 x = 0; x < m_width; ++x) dst[x] = qRgb(red[x], red[x], red[x]);
            else
                for (qint64 x = 0; x < m_width; ++x) dst[x] = qRgb(red[x], green[x], blue[x]);
        }
        return true;
    }

    bool failAt(qint64 offset, const QString &reason, qint64 row)
    {
        refuse(m_error, damagedAtMessage(m_name, offset, QStringLiteral("%1 (строка %2)").arg(reason).arg(row + 1)));
        return false;
    }

    bool unpackRun(uint8_t *out, qint64 row)
    {
        if (m_pos + 2 > m_bytes.size()) {
            refuse(m_error, truncatedMessage(m_name, QStringLiteral("файл кончается на байте %1, в строке %2")
                                                         .arg(m_bytes.size()).arg(row + 1)));
            return false;
        }
        const qint64 start = m_pos;
        const qint64 packed = uint8_t(m_bytes[m_pos]) | (qint64(uint8_t(m_bytes[m_pos + 1])) << 8);
        m_pos += 2;
        const qint64 end = m_pos + packed;
        if (end > m_bytes.size())
            return failAt(start, QStringLiteral("длина сжатой строки %1 байт выходит за конец файла").arg(packed), row);
        qint64 filled = 0;
        while (m_pos < end) {
            const qint64 at = m_pos;
            const int b = uint8_t(m_bytes[m_pos++]);
            int count = 1;
            int value = b;
            if (b > RunMarker) {
                if (m_pos >= end) return failAt(at, QStringLiteral("байт повтора без значения"), row);
                count = b - RunMarker;
                value = uint8_t(m_bytes[m_pos++]);
            }
            if (filled + count > m_width)
                return failAt(at, QStringLiteral("сжатая строка длиннее ширины рисунка"), row);
            std::fill(out + filled, out + filled + count, uint8_t(value));
            filled += count;
        }
        if (filled != m_width)
            return failAt(start, QStringLiteral("сжатая строка короче ширины рисунка"), row);
        return true;
    }

    const QByteArray &m_bytes;
    const QString &m_name;
    QString *m_error;
    int m_planes = 1;
    qint64 m_width = 0;
    qint64 m_height = 0;
    qint64 m_pos = 0;
};

} // namespace

QImage decodeIms(const QByteArray &bytes, const QString &name, QString *error, DecodeBudget *budget)
{
    return ImsDecoder(bytes, name, error).decode(budget);
}

} // namespace gradix::imagecodec
