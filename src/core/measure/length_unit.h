#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace gradix {

// The eight length units of every unit list, by index. A list's item index is the unit.
enum class LengthUnit : int {
    Pixel = 0, Angstrom = 1, Nanometre = 2, Micrometre = 3,
    Millimetre = 4, Centimetre = 5, Metre = 6, Kilometre = 7,
};
constexpr int LengthUnitCount = 8;

// Files store a unit as an int32 index. A stored index outside the eight is kept as it is
// (an enum with a fixed underlying type holds every int), so such a file saves back byte
// for byte; IsKnownUnit tells it apart.
constexpr LengthUnit UnitFromStored(int32_t stored) { return static_cast<LengthUnit>(stored); }
constexpr int32_t StoredUnit(LengthUnit unit) { return static_cast<int32_t>(unit); }
// One of the eight units of the list (a unit list item).
constexpr bool IsKnownUnit(LengthUnit unit) { return StoredUnit(unit) >= 0 && StoredUnit(unit) < LengthUnitCount; }

// True for the units that state a physical length (Å to km). A pixel size "in пикс" (the
// unit every new grading scale starts with) or in an unknown unit states none: it is
// treated like no calibration at all, never divided into metres.
bool IsPhysicalUnit(LengthUnit unit);

// Metres of a value in a unit; pixel counts (and any unknown unit) pass unchanged.
double ToMetres(float value, LengthUnit unit);
// "пикс", "А", "нм", "мкм", "мм", "см", "м", "км"; empty for an unknown unit.
QString UnitLabel(LengthUnit unit);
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

// A single-precision quantity in an edit field: at least `minDecimals` decimals (the
// fixed pattern, "0.0000" → 4), and as many more as it takes for ParseNumber of the text
// to give back exactly `value`, so that OK on an unchanged dialog never changes a stored
// value (0.0003125 stays 0.0003125, not 0.0003). A value that needs more than the 19
// characters ParseNumber reads is written with an exponent ("1.2345678e-12").
QString FormatPixelSize(float value, int minDecimals, const QLocale &locale = QLocale::system());

// A length as a label (the scale bar on screen and in the report): the fewest digits that
// state the single-precision value exactly, no exponent, no trailing zeros, the locale's
// decimal separator: 100 → "100", 10.5 → "10,5", 0.1 → "0,1", 0.005 → "0,005".
QString FormatLengthLabel(float value, const QLocale &locale = QLocale::system());

} // namespace gradix
