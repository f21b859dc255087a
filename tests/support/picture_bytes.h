#pragma once
// Hand-made picture files for tests: a few bytes that show one property of a reader.
#include "formats/byte_cursor.h"

#include <QByteArray>
#include <QRgb>
#include <QVector>
#include <initializer_list>

namespace gradix {

// A Windows bitmap with a 40-byte header, the given palette and pixel bytes; the colour
// count is the palette's and the pixel data follows the palette.
inline QByteArray MakeBmpBytes(int32_t width, int32_t height, int bpp, uint32_t compression,
                               const QVector<QRgb> &palette, const QByteArray &pixels)
{
    const int headerEnd = 14 + 40;
    const int offset = headerEnd + 4 * int(palette.size());
    ByteWriter w(offset);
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
    w.u32(46, uint32_t(palette.size()));
    for (int i = 0; i < palette.size(); ++i) {
        w.u8(headerEnd + 4 * i, uint8_t(qBlue(palette[i])));
        w.u8(headerEnd + 4 * i + 1, uint8_t(qGreen(palette[i])));
        w.u8(headerEnd + 4 * i + 2, uint8_t(qRed(palette[i])));
    }
    return w.data() + pixels;
}

// An .ims file: the 24-byte header, then the given row bytes.
inline QByteArray MakeImsBytes(uint8_t planes, uint16_t width, uint16_t height, const QByteArray &rows)
{
    ByteWriter w(24);
    w.u8(15, planes);
    w.u16(18, width);
    w.u16(20, height);
    return w.data() + rows;
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) out.append(char(uint8_t(v)));
    return out;
}

// A grey ramp palette of 2^bpp entries.
inline QVector<QRgb> GreyPalette(int entries)
{
    QVector<QRgb> palette;
    for (int i = 0; i < entries; ++i) palette << qRgb(i * 255 / (entries - 1), i * 255 / (entries - 1), i * 255 / (entries - 1));
    return palette;
}

} // namespace gradix
