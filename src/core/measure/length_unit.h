#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace gradix {

// The eight length units of every unit list, by index. A list's item index is the unit.
enum class LengthUnit : int {
    Pixel = 0, Angstrom = 1, Nanometre = 2, Micrometre = 3,
    Millimetre = 4, Centimetre = 5, Metre = 6, Kilometre = 7,
};
constexpr int LengthUnitCount = 8;

// Metres of a value in a unit; pixel counts (and any unknown unit) pass unchanged.
double ToMetres(float value, int unit);
// "пикс", "А", "нм", "мкм", "мм", "см", "м", "км"; empty for any other index.
QString UnitLabel(int unit);
// The eight labels in list order.
QStringList UnitLabels();

// Reads a typed number: commas become periods, then one number is read from the start
// in "%f" syntax (leading blanks skipped, reading stops at the first character that
// cannot continue it), independent of the C locale. Only the first 19 characters are read.
// Nothing when the text holds no number, or a number beyond single precision; "inf", "nan"
// and hexadecimal forms are not numbers here.
std::optional<float> ParseNumberChecked(const QString &text);
// The same, 0 when the text holds no number.
float ParseNumber(const QString &text);

// A number in an edit field with `decimals` places and the system decimal separator
// ("0.0000" → FormatFixed(v, 4)).
QString FormatFixed(double value, int decimals);
// The same with the decimal separator of the given locale (no digit grouping).
QString FormatFixed(double value, int decimals, const QLocale &locale);

} // namespace gradix
