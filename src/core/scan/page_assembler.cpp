/*
 * Turns the raw bytes of one or three scanner frames into a single RGB32 page. The order is
 * beginFrame, any number of add calls, then endFrame, repeated until a frame marked as last ends;
 * takeImage then hands the page over. Bytes gather in m_line until a line is full, and convertLine
 * writes it to row m_lineIndex. Single-colour frames write over the same rows, one channel each,
 * with m_channels noting which colours have come.
 */
#include "scan/page_assembler.h"

#include "formats/image_codecs.h"

#include <algorithm>
#include <cstring>

namespace gradix {

namespace {

int samplesPerPixel(FrameParameters::Format format)
{
    return format == FrameParameters::Format::Rgb ? 3 : 1;
}

// Where a single-colour frame writes in an RGB32 pixel; a gray or RGB frame writes all.
int channelShift(FrameParameters::Format format)
{
    switch (format) {
    case FrameParameters::Format::Red: return 16;
    case FrameParameters::Format::Green: return 8;
    case FrameParameters::Format::Blue: return 0;
    default: return -1;
    }
}

// Sample `index` of a line as 0..255.
inline unsigned sampleAt(const unsigned char *line, int index, int depth)
{
    // One-bit samples are packed from the high bit down: index 10 is bit 5 of byte 1. A set bit
    // gives 255 here, unlike gray lineart, where it is black. For 16 bits, memcpy avoids an
    // unaligned read and 0xABCD becomes 0xAB.
    switch (depth) {
    case 8: return line[index];
    case 16: {
        uint16_t v;
        std::memcpy(&v, line + 2 * index, 2);
        return v >> 8;
    }
    default: return (line[index >> 3] >> (7 - (index & 7))) & 1 ? 255u : 0u;
    }
}

} // namespace

const qint64 PageAssembler::DefaultMaxPixels = imagecodec::MaxPixels;

// A caller can only lower the limit, not raise it.
PageAssembler::PageAssembler(qint64 maxPixels) : m_maxPixels(std::min<qint64>(maxPixels, imagecodec::MaxPixels)) {}

ScanStatus PageAssembler::beginFrame(const FrameParameters &p)
{
    if (m_complete) return ScanStatus::BadData;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return ScanStatus::BadData;
    if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0 || p.lines < -1 || p.lines == 0) return ScanStatus::BadData;
    // Computed in 64 bits so it cannot overflow. An RGB line of 2550 pixels at 8 bits needs 61200
    // bits, or 7650 bytes; a longer line is accepted and its padding ignored.
    const qint64 bitsNeeded = qint64(p.pixelsPerLine) * samplesPerPixel(p.format) * p.depth;
    if (qint64(p.bytesPerLine) * 8 < bitsNeeded) return ScanStatus::BadData;
    if (p.pixelsPerLine > imagecodec::MaxSide || p.pixelsPerLine > m_maxPixels) return ScanStatus::TooLarge;
    if (p.lines > 0 && (!imagecodec::withinLimits(p.pixelsPerLine, p.lines) || qint64(p.pixelsPerLine) * p.lines > m_maxPixels))
        return ScanStatus::TooLarge;

    const bool singleColour = channelShift(p.format) >= 0;
    if (singleColour) {
        // Shifts 16, 8 and 0 become the bits 4, 2 and 1 of m_channels.
        const int bit = 1 << (channelShift(p.format) / 8);
        if (m_channels & bit) return ScanStatus::BadData; // a colour sent twice
        m_channels |= bit;
    }
    if (m_frames > 0) {
        // Only the frames of a three-pass page follow one another, all of one geometry.
        if (!singleColour || channelShift(m_parameters.format) < 0) return ScanStatus::BadData;
        if (p.pixelsPerLine != m_parameters.pixelsPerLine) return ScanStatus::BadData;
        // A later frame of unknown length passes here; add and endFrame hold it to m_rows.
        if (p.lines > 0 && p.lines != m_rows) return ScanStatus::BadData;
    } else {
        m_rows = 0;
        // Set before ensureRows, which takes the width from it.
        m_parameters = p;
        // An open-ended page starts with 256 rows, or fewer under a tight limit: 1,000,000 pixels
        // at width 5000 allow 200. m_rows stays 0 until endFrame knows the count.
        const qint64 firstRows = p.lines > 0 ? p.lines : std::min<qint64>(256, std::max<qint64>(1, m_maxPixels / p.pixelsPerLine));
        const ScanStatus grown = ensureRows(int(firstRows));
        if (grown != ScanStatus::Good) return grown;
        if (p.lines > 0) m_rows = p.lines;
    }
    m_parameters = p;
    m_line = QByteArray(p.bytesPerLine, Qt::Uninitialized);
    m_lineFill = 0;
    m_lineIndex = 0;
    ++m_frames;
    return ScanStatus::Good;
}

// Makes room for at least `rows` rows and keeps those already written. The image height is
// capacity, which may exceed the rows received; takeImage cuts off the rest.
ScanStatus PageAssembler::ensureRows(int rows)
{
    const qint64 width = m_parameters.pixelsPerLine;
    if (rows <= m_image.height()) return ScanStatus::Good;
    const qint64 mostRows = std::min<qint64>(imagecodec::MaxSide, m_maxPixels / width);
    if (rows > mostRows) return ScanStatus::TooLarge;
    // An open-ended frame grows by doubling, so a long page costs few copies.
    const qint64 target = m_image.isNull() ? rows : std::min<qint64>(mostRows, std::max<qint64>(rows, 2 * qint64(m_image.height())));
    QImage grown = imagecodec::allocateRgb32(width, target);
    if (grown.isNull()) return ScanStatus::NoMemory;
    if (!m_image.isNull()) {
        const qsizetype rowBytes = qsizetype(width) * 4;
        for (int y = 0; y < m_image.height(); ++y) std::memcpy(grown.scanLine(y), m_image.constScanLine(y), size_t(rowBytes));
    }
    m_image = std::move(grown);
    return ScanStatus::Good;
}

// Pieces need not match lines: with 100-byte lines, 250 bytes convert two lines and leave 50 in
// m_line for the next call.
ScanStatus PageAssembler::add(const unsigned char *data, int length)
{
    while (length > 0) {
        const int take = std::min(length, m_parameters.bytesPerLine - m_lineFill);
        std::memcpy(m_line.data() + m_lineFill, data, size_t(take));
        m_lineFill += take;
        data += take;
        length -= take;
        if (m_lineFill < m_parameters.bytesPerLine) break;
        // Must come before the `continue` below: with a full line buffer `take` would be 0 and the
        // loop would never end.
        m_lineFill = 0;
        if (m_parameters.lines > 0 && m_lineIndex >= m_parameters.lines) continue; // surplus lines are dropped
        // Later colours may not add rows, since those would lack the first colour.
        if (m_frames > 1 && m_lineIndex >= m_rows) return ScanStatus::BadData;
        // Reached only by an open-ended first frame; the others already have their rows.
        if (m_lineIndex >= m_image.height()) {
            const ScanStatus grown = ensureRows(m_lineIndex + 1);
            if (grown != ScanStatus::Good) return grown;
        }
        convertLine(reinterpret_cast<const unsigned char *>(m_line.constData()));
        ++m_lineIndex;
    }
    return ScanStatus::Good;
}

void PageAssembler::convertLine(const unsigned char *line)
{
    auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(m_lineIndex));
    const int width = m_parameters.pixelsPerLine;
    const int depth = m_parameters.depth;
    switch (m_parameters.format) {
    case FrameParameters::Format::Gray:
        if (depth == 1) {
            // Lineart: a set bit is black.
            for (int x = 0; x < width; ++x) out[x] = (line[x >> 3] >> (7 - (x & 7))) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        } else if (depth == 8) {
            for (int x = 0; x < width; ++x) out[x] = qRgb(line[x], line[x], line[x]);
        } else {
            for (int x = 0; x < width; ++x) {
                const unsigned v = sampleAt(line, x, 16);
                out[x] = qRgb(int(v), int(v), int(v));
            }
        }
        break;
    case FrameParameters::Format::Rgb:
        if (depth == 8) {
            for (int x = 0; x < width; ++x) out[x] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(int(sampleAt(line, 3 * x, depth)), int(sampleAt(line, 3 * x + 1, depth)),
                              int(sampleAt(line, 3 * x + 2, depth)));
        }
        break;
    default: {
        const int shift = channelShift(m_parameters.format);
        const QRgb value = QRgb(0xff) << shift;
        if (m_frames == 1) {
            // The first colour of a three-pass page starts the pixel (rows of a growing
            // page are not cleared beforehand).
            for (int x = 0; x < width; ++x) out[x] = qRgb(0, 0, 0) | (QRgb(sampleAt(line, x, depth)) << shift);
        } else {
            // Clears this colour's byte and keeps the rest: green 0x40 on 0xFF800000 gives
            // 0xFF804000.
            for (int x = 0; x < width; ++x) out[x] = (out[x] & ~value) | (QRgb(sampleAt(line, x, depth)) << shift);
        }
        break;
    }
    }
}

// Only whole lines count; bytes of an unfinished last line are ignored. An open-ended first frame
// fixes the page height here, and later ones must match it.
ScanStatus PageAssembler::endFrame()
{
    if (m_frames == 0) return ScanStatus::BadData;
    if (m_parameters.lines > 0 && m_lineIndex < m_parameters.lines) return ScanStatus::BadData;
    if (m_parameters.lines < 0) {
        if (m_lineIndex == 0) return ScanStatus::BadData;
        if (m_frames == 1) m_rows = m_lineIndex;
        else if (m_lineIndex != m_rows) return ScanStatus::BadData;
    }
    if (m_parameters.lastFrame) {
        // 0 means a gray or RGB page, 7 is 1 + 2 + 4, all three colours.
        if (m_channels != 0 && m_channels != 7) return ScanStatus::BadData; // a colour never came
        m_complete = true;
    }
    return ScanStatus::Good;
}

QImage PageAssembler::takeImage()
{
    if (!m_complete) return QImage();
    // A page of 300 lines held in 512 rows is cropped to 300; an exact fit is moved without
    // copying. A second call returns a null image.
    QImage page = m_rows == m_image.height() ? std::move(m_image) : m_image.copy(0, 0, m_image.width(), m_rows);
    m_image = QImage();
    return page;
}

} // namespace gradix
