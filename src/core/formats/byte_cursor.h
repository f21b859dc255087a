#pragma once
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace gradix {

// Little-endian reads at fixed offsets of a byte block. Every read is bounds-checked:
// reading outside the block returns 0 and marks the cursor as failed, so a reader can
// check once at the end instead of after every field.
class ByteReader {
public:
    explicit ByteReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    qsizetype size() const { return m_bytes.size(); }

    uint8_t u8(qsizetype offset) {
        if (!has(offset, 1)) return 0;
        return static_cast<uint8_t>(m_bytes[offset]);
    }
    int32_t i32(qsizetype offset) { return static_cast<int32_t>(u32(offset)); }
    uint16_t u16(qsizetype offset) {
        if (!has(offset, 2)) return 0;
        return static_cast<uint16_t>(b(offset) | (b(offset + 1) << 8));
    }
    uint32_t u32(qsizetype offset) {
        if (!has(offset, 4)) return 0;
        return b(offset) | (b(offset + 1) << 8) | (b(offset + 2) << 16) | (uint32_t(b(offset + 3)) << 24);
    }
    double f64(qsizetype offset) {
        if (!has(offset, 8)) return 0.0;
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b(offset + i);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    // The raw bytes of a fixed-width field.
    QByteArray bytes(qsizetype offset, qsizetype length) {
        if (!has(offset, length)) return QByteArray();
        return m_bytes.mid(offset, length);
    }

private:
    bool has(qsizetype offset, qsizetype length) {
        if (offset < 0 || length < 0 || offset + length > m_bytes.size()) { m_failed = true; return false; }
        return true;
    }
    uint32_t b(qsizetype offset) const { return static_cast<uint8_t>(m_bytes[offset]); }

    const QByteArray &m_bytes;
    bool m_failed = false;
};

// Little-endian writes into a zero-filled block of fixed size. Writes outside the block
// are a programming error and assert.
class ByteWriter {
public:
    explicit ByteWriter(qsizetype size) : m_bytes(size, '\0') {}

    void u8(qsizetype offset, uint8_t v) { put(offset, &v, 1); }
    void u16(qsizetype offset, uint16_t v) { uint8_t a[2] = {uint8_t(v), uint8_t(v >> 8)}; put(offset, a, 2); }
    void i32(qsizetype offset, int32_t v) { u32(offset, static_cast<uint32_t>(v)); }
    void u32(qsizetype offset, uint32_t v) {
        uint8_t a[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(offset, a, 4);
    }
    void f64(qsizetype offset, double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        uint8_t a[8];
        for (int i = 0; i < 8; ++i) a[i] = uint8_t(v >> (8 * i));
        put(offset, a, 8);
    }
    void bytes(qsizetype offset, const QByteArray &data) { put(offset, data.constData(), data.size()); }

    const QByteArray &data() const { return m_bytes; }

private:
    void put(qsizetype offset, const void *src, qsizetype length) {
        Q_ASSERT(offset >= 0 && offset + length <= m_bytes.size());
        if (offset < 0 || offset + length > m_bytes.size()) return;
        std::memcpy(m_bytes.data() + offset, src, size_t(length));
    }

    QByteArray m_bytes;
};

} // namespace gradix
