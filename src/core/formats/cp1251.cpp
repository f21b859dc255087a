#include "formats/cp1251.h"

#include <QStringList>

#include <iconv.h>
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

} // namespace

std::optional<QByteArray> encodeCp1251(const QString &text)
{
    if (text.isEmpty()) return QByteArray();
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
