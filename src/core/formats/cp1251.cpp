#include "formats/cp1251.h"

#include <iconv.h>
#include <cerrno>
#include <vector>

namespace gradix {
namespace {

// Converts with iconv; nothing when a character cannot be converted.
std::optional<QByteArray> convert(const char *to, const char *from, const QByteArray &input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<char> out(size_t(input.size()) * 4 + 4);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || inLeft != 0) return std::nullopt;
    return QByteArray(out.data(), qsizetype(out.size() - outLeft));
}

} // namespace

std::optional<QByteArray> encodeCp1251(const QString &text)
{
    if (text.isEmpty()) return QByteArray();
    return convert("CP1251", "UTF-8", text.toUtf8());
}

QString decodeCp1251(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return QString();
    if (auto utf8 = convert("UTF-8", "CP1251", bytes)) return QString::fromUtf8(*utf8);
    // Only 0x98 is undefined in CP1251: decode byte by byte, replacing it.
    QString text;
    for (char c : bytes) {
        auto one = convert("UTF-8", "CP1251", QByteArray(1, c));
        text += one ? QString::fromUtf8(*one) : QString(QChar::ReplacementCharacter);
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
