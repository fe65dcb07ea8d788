#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace platform {

// The number at the start of `text` (leading blanks, sign, digits, fraction, exponent),
// 0 when there is none. Huge values saturate to the largest finite double.
double val(QStringView text);

// Truncates toward zero into a 64-bit integer, saturating at its limits; NaN gives 0.
std::int64_t truncToInt64(double value);

// Formats `value` by a number mask: "#" a digit shown only where the number has one,
// "0" a digit always shown, "." the decimal point, "\" makes the next character literal;
// other characters are copied. Digits the mask has no room for are still shown.
QString formatNumber(double value, QStringView mask);

} // namespace platform
