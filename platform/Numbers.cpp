/*
 * Converts between numbers and text. val copies the accepted characters of a leading number into
 * an ASCII string for strtod. truncToInt64 clamps a double into int64. formatNumber lays a double
 * out by a mask in two passes: one counts digit places, the other copies the literal characters
 * around the number.
 */
#include "platform/Numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

double val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces and tabs are skipped; any other blank ends the number at once, giving 0.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());

    bool digits = false;
    // The check below 128 keeps to ASCII digits, the only ones strtod reads.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        number += char(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            number += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent is kept only with at least one digit, so "12e" and "1e+" read as 12 and 1.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            exponent += char(text[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }

    // strtod saturates to HUGE_VAL on overflow; keep results finite for callers.
    const double result = std::strtod(number.c_str(), nullptr);
    if (std::isinf(result))
        return result > 0 ? DBL_MAX : -DBL_MAX;
    return result;
}

std::int64_t truncToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // -2^63 is exact, so the second test maps it, and anything below, to the minimum; the first
    // test catches every double at or above 2^63.
    constexpr double upper = 9223372036854775807.0; // rounds to 2^63
    if (value >= upper)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -upper)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

QString formatNumber(double value, QStringView mask)
{
    if (!std::isfinite(value))
        value = 0.0;

    // Split the mask into the integer and fraction digit places.
    int intRequired = 0;   // "0" places before the point
    int fracPlaces = 0;    // "#" or "0" places after the point
    int fracRequired = 0;  // fraction digits up to and including the last "0"
    bool afterPoint = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u'#' || c == u'0') {
            if (afterPoint) {
                ++fracPlaces;
                if (c == u'0')
                    fracRequired = fracPlaces;
            } else if (c == u'0') {
                ++intRequired;
            }
        }
    }

    const bool negative = value < 0;
    // Example: 3.14159 with "0.00" gives fracPlaces 2, scaled 314, intPart "3", fracPart "14", so
    // "3.14".
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, fracPlaces));
    // Beyond 1e18 the integer cast could overflow unsigned 64 bits, so the digits come from fixed
    // notation instead.
    QString digits = scaled >= 1e18 ? QString::number(scaled, 'f', 0)
                                    : QString::number(static_cast<qulonglong>(scaled));
    // Padding to fracPlaces + 1 digits: 0.05 with "#.##" scales to 5, digits "005", intPart "0",
    // fracPart "05".
    while (digits.size() <= fracPlaces)
        digits.prepend(u'0');
    QString intPart = digits.left(digits.size() - fracPlaces);
    QString fracPart = digits.right(fracPlaces);
    while (fracPart.size() > fracRequired && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Leading zeros go down to the required count: 0.5 with "#.##" keeps no integer digit and
    // shows ".5".
    while (intPart.size() > intRequired && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty() && fracPart.isEmpty() && !mask.contains(u'.'))
        intPart = QStringLiteral("0"); // a whole-number mask with no "0" place still shows zero

    QString number = intPart;
    if (!fracPart.isEmpty() || fracRequired > 0)
        number += u'.' + fracPart;
    // The sign needs a nonzero scaled value, so -0.001 with "0.00" shows "0.00", not "-0.00".
    if (negative && scaled != 0.0)
        number.prepend(u'-');

    // Copy the literal characters of the mask around the number.
    QString prefix;
    QString suffix;
    bool numberPlaced = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\') {
            if (i + 1 < mask.size())
                (numberPlaced ? suffix : prefix) += mask[++i];
            continue;
        }
        // A comma only marks where the number sits and adds no grouping, so 1234.5 with
        // "$#,##0.00" gives "$1234.50". Literals after the first place all land in the suffix.
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            numberPlaced = true;
            continue;
        }
        (numberPlaced ? suffix : prefix) += c;
    }
    return prefix + number + suffix;
}

} // namespace platform
