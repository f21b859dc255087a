#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace gradix {

// Texts inside records are zero-terminated CP1251 in fixed-width fields; in memory they
// are QString. These are the only conversions between the two.

// Byte 0x98 is no character of CP1251, yet files written on Windows hold it. It is read
// as U+0098, as Windows itself reads it, and U+0098 is written back as 0x98: every byte
// comes back as it was, so whatever loads also saves. (A name that becomes a file name
// still passes CheckItemName, which refuses control characters such as this one.)
constexpr char16_t Cp1251UndefinedByteChar = 0x0098;

// The CP1251 bytes of a text, or nothing when some character has no CP1251 form.
std::optional<QByteArray> encodeCp1251(const QString &text);
// The text of CP1251 bytes; every byte has a character (0x98 gives U+0098).
QString decodeCp1251(const QByteArray &bytes);

// True when the text has a CP1251 form that fits a field of fieldWidth bytes with its
// terminating zero (at most fieldWidth - 1 bytes of text).
bool fitsCp1251Field(const QString &text, int fieldWidth);

// The field bytes of a text: its CP1251 form padded with zeros to fieldWidth bytes.
// Nothing when it has no CP1251 form or does not fit.
std::optional<QByteArray> cp1251Field(const QString &text, int fieldWidth);

// The text of a field: the bytes up to the first zero. Nothing when the field holds no
// zero (an unterminated text is a damaged record).
std::optional<QString> textFromField(const QByteArray &field);

} // namespace gradix
