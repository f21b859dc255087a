#include "formats/cp1251.h"

#include <QStringList>

#include <iconv.h>
#include <algorithm>
#include <array>
#include <vector>

namespace gradix {
namespace {

// One conversion descriptor per direction and thread, opened once: opening one costs more
// than converting a path, and a project file holds a thousand of them.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Nothing when a character cannot be converted.
    std::optional<QByteArray> convert(const QByteArray &input)
    {
        if (!valid()) return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::vector<char> out(size_t(input.size()) * 4 + 4);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        char *outPtr = out.data();
        size_t outLeft = out.size();
        const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
        if (rc == size_t(-1) || inLeft != 0) return std::nullopt;
        return QByteArray(out.data(), qsizetype(out.size() - outLeft));
    }

private:
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

std::optional<QByteArray> toCp1251(const QByteArray &utf8)
{
    thread_local Converter converter("CP1251", "UTF-8");
    return converter.convert(utf8);
}

// The characters of bytes 0x80..0xFF; bytes below are ASCII. The texts of records
// (hundreds of names at each start, a thousand paths per project file) are converted by
// this table; a character outside it sends the whole text through iconv as before. The
// tests hold the table to iconv's own for every byte and character.
constexpr char16_t Cp1251UpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    Cp1251UndefinedByteChar, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

class Cp1251Table {
public:
    Cp1251Table()
    {
        for (int i = 0; i < 128; ++i) m_fromUnicode[size_t(i)] = {Cp1251UpperHalf[i], char(0x80 + i)};
        std::sort(m_fromUnicode.begin(), m_fromUnicode.end());
    }

    static QString decode(const QByteArray &bytes)
    {
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (const char byte : bytes) {
            const uchar b = uchar(byte);
            *out++ = b < 0x80 ? char16_t(b) : Cp1251UpperHalf[b - 0x80];
        }
        return text;
    }

    // Nothing when a character is outside the table.
    std::optional<QByteArray> encode(const QString &text) const
    {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            const auto at = std::lower_bound(m_fromUnicode.begin(), m_fromUnicode.end(), c,
                                             [](const auto &entry, char16_t key) { return entry.first < key; });
            if (at == m_fromUnicode.end() || at->first != c) return std::nullopt;
            *out++ = at->second;
        }
        return bytes;
    }

private:
    std::array<std::pair<char16_t, char>, 128> m_fromUnicode; // character, byte; by character
};

const Cp1251Table &cp1251Table()
{
    static const Cp1251Table table;
    return table;
}

} // namespace

std::optional<QByteArray> encodeCp1251(const QString &text)
{
    if (text.isEmpty()) return QByteArray();
    if (auto bytes = cp1251Table().encode(text)) return bytes;
    const QChar undefined(Cp1251UndefinedByteChar);
    if (!text.contains(undefined)) return toCp1251(text.toUtf8());
    // iconv has no form for U+0098: convert the pieces between and put the byte back.
    QByteArray out;
    const QStringList pieces = text.split(undefined);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += char(0x98);
        if (pieces[i].isEmpty()) continue;
        const auto piece = toCp1251(pieces[i].toUtf8());
        if (!piece) return std::nullopt;
        out += *piece;
    }
    return out;
}

QString decodeCp1251(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return QString();
    return Cp1251Table::decode(bytes);
}

bool fitsCp1251Field(const QString &text, int fieldWidth)
{
    return cp1251Field(text, fieldWidth).has_value();
}

std::optional<QByteArray> cp1251Field(const QString &text, int fieldWidth)
{
    auto bytes = encodeCp1251(text);
    if (!bytes || bytes->size() > fieldWidth - 1 || bytes->contains('\0')) return std::nullopt;
    QByteArray field = *bytes;
    field.resize(fieldWidth, '\0');
    return field;
}

std::optional<QString> textFromField(const QByteArray &field)
{
    const qsizetype end = field.indexOf('\0');
    if (end < 0) return std::nullopt;
    return decodeCp1251(field.left(end));
}

} // namespace gradix
