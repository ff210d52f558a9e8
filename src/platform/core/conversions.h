#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// A single-precision number as text: 7 significant digits, trailing zeros and a
// trailing decimal sign dropped, the user's decimal sign, no group separators.
QString SingleToText(float value);

// Rounds to the nearest whole number, a half going to the even neighbour.
std::int64_t RoundHalfEven(double value);

// The 16-bit integer conversion: halves to even; outside -32768..32767 it
// raises platform::Error ("Overflow").
std::int16_t ToInt16(double value);

// Text to number as the toolkit reads it: surrounding blanks allowed, the
// user's decimal sign or ".", nothing else. Empty or other text gives nothing.
std::optional<double> TextToNumber(const QString& text);

}  // namespace platform
