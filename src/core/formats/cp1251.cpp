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

std::optional<QByteArray> fromCp1251(const QByteArray &cp1251)
{
    thread_local Converter converter("UTF-8", "CP1251");
    return converter.convert(cp1251);
}

// The characters of the 256 bytes as iconv itself decodes them, asked once: the texts of
// records (hundreds of names at each start, a thousand paths per project file) are then
// converted by table. A byte without exactly one character, or a character outside the
// table, sends the whole text through iconv as before, so the results are iconv's.
class Cp1251Table {
public:
    Cp1251Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const auto utf8 = fromCp1251(QByteArray(&byte, 1));
            const QString decoded = utf8 ? QString::fromUtf8(*utf8) : QString();
            if (decoded.size() == 1) m_toUnicode[size_t(b)] = decoded.at(0).unicode();
        }
        // iconv has no character for 0x98; the conversions carry it as U+0098.
        m_toUnicode[0x98] = Cp1251UndefinedByteChar;
        for (int b = 0; b < 256; ++b)
            if (m_toUnicode[size_t(b)] != NoChar) m_fromUnicode.emplace_back(m_toUnicode[size_t(b)], b);
        std::sort(m_fromUnicode.begin(), m_fromUnicode.end());
        // A character two bytes decode to has no single byte to go back to: leave it to iconv.
        for (size_t i = 0; i + 1 < m_fromUnicode.size(); ++i)
            if (m_fromUnicode[i].first == m_fromUnicode[i + 1].first) m_fromUnicode[i].second = m_fromUnicode[i + 1].second = Ambiguous;
    }

    std::optional<QString> decode(const QByteArray &bytes) const
    {
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (const char byte : bytes) {
            const char16_t c = m_toUnicode[uchar(byte)];
            if (c == NoChar) return std::nullopt;
            *out++ = c;
        }
        return text;
    }

    std::optional<QByteArray> encode(const QString &text) const
    {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            const auto at = std::lower_bound(m_fromUnicode.begin(), m_fromUnicode.end(), c,
                                             [](const auto &entry, char16_t key) { return entry.first < key; });
            if (at == m_fromUnicode.end() || at->first != c || at->second == Ambiguous) return std::nullopt;
            *out++ = char(at->second);
        }
        return bytes;
    }

private:
    static constexpr char16_t NoChar = 0xFFFF; // a noncharacter: no byte decodes to it
    static constexpr int Ambiguous = 0x100;
    std::array<char16_t, 256> m_toUnicode = filled(NoChar);
    std::vector<std::pair<char16_t, int>> m_fromUnicode; // character, byte (or Ambiguous)

    static std::array<char16_t, 256> filled(char16_t c)
    {
        std::array<char16_t, 256> a;
        a.fill(c);
        return a;
    }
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
    if (auto text = cp1251Table().decode(bytes)) return *text;
    if (!bytes.contains(char(0x98))) {
        if (auto utf8 = fromCp1251(bytes)) return QString::fromUtf8(*utf8);
        return QString();
    }
    QString text;
    const QList<QByteArray> pieces = bytes.split(char(0x98));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += QChar(Cp1251UndefinedByteChar);
        if (pieces[i].isEmpty()) continue;
        if (auto utf8 = fromCp1251(pieces[i])) text += QString::fromUtf8(*utf8);
    }
    return text;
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
