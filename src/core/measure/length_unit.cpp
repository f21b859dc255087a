#include "measure/length_unit.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace gradix {
namespace {

// Typed numbers are read from at most this many characters; the rest of a longer text
// is ignored, as if the edit field held only its beginning.
constexpr int MaxNumberText = 19;

bool isCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest prefix of `s` from `pos` in decimal "%f" syntax: optional sign, digits with
// an optional fraction (at least one digit in all), an optional exponent that is taken only
// when at least one digit follows its letter. Returns the end, or `pos` when there is none.
size_t scanDecimalNumber(const std::string &s, size_t pos, bool &negativeExponent)
{
    size_t i = pos;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0) return pos;
    negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) { negative = s[j] == '-'; ++j; }
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            negativeExponent = negative;
            i = j;
        }
    }
    return i;
}

} // namespace

bool IsPhysicalUnit(LengthUnit unit)
{
    return IsKnownUnit(unit) && unit != LengthUnit::Pixel;
}

double ToMetres(float value, LengthUnit unit)
{
    // Dividing by the exact powers of ten gives the nearest double (3 Å is exactly 3e-10),
    // which multiplying by the inexact 1e-10 would not.
    const double x = value;
    switch (unit) {
    case LengthUnit::Angstrom: return x / 1e10;
    case LengthUnit::Nanometre: return x / 1e9;
    case LengthUnit::Micrometre: return x / 1e6;
    case LengthUnit::Millimetre: return x / 1e3;
    case LengthUnit::Centimetre: return x / 1e2;
    case LengthUnit::Kilometre: return x * 1e3;
    case LengthUnit::Pixel:
    case LengthUnit::Metre:
        break;
    }
    return x;
}

QString UnitLabel(LengthUnit unit)
{
    static const char *const labels[LengthUnitCount] = {"пикс", "А", "нм", "мкм", "мм", "см", "м", "км"};
    if (!IsKnownUnit(unit)) return QString();
    return QString::fromUtf8(labels[StoredUnit(unit)]);
}

QStringList UnitLabels()
{
    QStringList list;
    for (int i = 0; i < LengthUnitCount; ++i) list << UnitLabel(UnitFromStored(i));
    return list;
}

std::optional<float> ParseNumberChecked(const QString &text)
{
    // Characters outside ASCII cannot be part of a number: they end the scan like any
    // other character that cannot continue it.
    std::string s;
    for (QChar c : text.left(MaxNumberText)) {
        const char16_t u = c.unicode();
        s += u == u',' ? '.' : (u < 0x80 ? char(u) : '\x7f');
    }
    size_t start = 0;
    while (start < s.size() && isCBlank(s[start])) ++start;
    bool negativeExponent = false;
    const size_t end = scanDecimalNumber(s, start, negativeExponent);
    if (end == start) return std::nullopt;

    // std::from_chars takes no '+' sign: skip it, the value is the same.
    if (s[start] == '+') ++start;
    float value = 0.0f;
    const auto result = std::from_chars(s.data() + start, s.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // In 19 characters the digits cannot outweigh the exponent, so a negative exponent
        // means a value too small for single precision (read as zero) and a positive one a
        // value too large (no number).
        if (!negativeExponent) return std::nullopt;
        return s[start] == '-' ? -0.0f : 0.0f;
    }
    if (result.ec != std::errc() || result.ptr != s.data() + end || !std::isfinite(value)) return std::nullopt;
    return value;
}

float ParseNumber(const QString &text)
{
    return ParseNumberChecked(text).value_or(0.0f);
}

QString FormatFixed(double value, int decimals, const QLocale &locale)
{
    // Fixed patterns such as "0.0000" have no digit grouping, so QLocale::toString (which
    // groups thousands) is not used; only the decimal separator is the locale's.
    QString text = QString::number(value, 'f', qMax(0, decimals));
    // A value that rounds to zero shows no sign ("-0.00" would read as a negative length).
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - text.count(QLatin1Char('.')))
        text.remove(0, 1);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

namespace {

// The shortest text in the given notation from which a float reads back exactly.
std::string shortestFloat(float value, std::chars_format format)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

QString withDecimalPoint(const std::string &text, const QLocale &locale)
{
    QString out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) out.replace(QLatin1Char('.'), point);
    return out;
}

} // namespace

QString FormatPixelSize(float value, int minDecimals, const QLocale &locale)
{
    if (!std::isfinite(value)) return FormatFixed(0.0, minDecimals, locale);
    if (value == 0.0f) value = 0.0f; // no "-0"
    std::string text = shortestFloat(value, std::chars_format::fixed);
    const size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : int(text.size() - point - 1);
    if (decimals < minDecimals) {
        if (point == std::string::npos) text += '.';
        text.append(size_t(minDecimals - decimals), '0');
    }
    if (text.size() > size_t(MaxNumberText)) text = shortestFloat(value, std::chars_format::scientific);
    return withDecimalPoint(text, locale);
}

QString FormatLengthLabel(float value, const QLocale &locale)
{
    if (!std::isfinite(value)) return QString();
    if (value == 0.0f) value = 0.0f;
    return withDecimalPoint(shortestFloat(value, std::chars_format::fixed), locale);
}

QString FormatFixed(double value, int decimals)
{
    return FormatFixed(value, decimals, QLocale::system());
}

} // namespace gradix
