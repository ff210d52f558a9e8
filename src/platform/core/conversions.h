#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// A single-precision number as text: 7 significant digits written out in
// decimal (never in exponent form), trailing zeros and a trailing decimal sign
// dropped, no group separators. Only the decimal sign is the locale's: the
// digits are ASCII in every locale.
QString SingleToText(float value, const QLocale& locale = QLocale::system());

// A date and time in the locale's short date format with a four-digit year
// (so no date is ambiguous) and its time with seconds, in ASCII digits.
QString DateTimeText(const QDateTime& when, const QLocale& locale = QLocale::system());

// Rounds to the nearest whole number, a half going to the even neighbour.
std::int64_t RoundHalfEven(double value);

// The 16-bit integer conversion: halves to even; outside -32768..32767 it
// raises platform::Error ("Overflow").
std::int16_t ToInt16(double value);

// Text to number as the toolkit reads it: surrounding blanks allowed, the
// user's decimal sign or ".", nothing else. Empty or other text gives nothing.
std::optional<double> TextToNumber(const QString& text);

}  // namespace platform
