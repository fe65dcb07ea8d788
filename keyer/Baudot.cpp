// ITA2 codes of the FSK channel, with the US teletype figures case.

#include "keyer/uH.h"

namespace uH {

namespace {

// Code k at index k - 1: the letters-case character, then the figures-case one
// (0 where the code has none).
struct Key {
    char16_t letter;
    char16_t figure;
};

constexpr Key keys[30] = {
    {u'E', u'3'}, {u'\n', 0}, {u'A', u'-'}, {u' ', 0}, {u'S', 0}, {u'I', u'8'}, {u'U', u'7'},
    {u'\r', 0}, {u'D', u'$'}, {u'R', u'4'}, {u'J', u'\''}, {u'N', u','}, {u'F', u'!'},
    {u'C', u':'}, {u'K', u'('}, {u'T', u'5'}, {u'Z', u'"'}, {u'L', u')'}, {u'W', u'2'},
    {u'H', u'#'}, {u'Y', u'6'}, {u'P', u'0'}, {u'Q', u'1'}, {u'O', u'9'}, {u'B', u'?'},
    {u'G', u'&'}, {0, 0} /* 27: FIGS */, {u'M', u'.'}, {u'X', u'/'}, {u'V', u';'},
};

constexpr UInt8 figsCode = 27;
constexpr UInt8 ltrsCode = 31;

const QString& lettersCase()
{
    static const QString letters = QStringLiteral("E\nA SIU\rDRJNFCKTZLWHYPQOBGMXV");
    return letters;
}

} // namespace

UInt8 baudot(const QString& c)
{
    if (c == QLatin1String("FIGS"))
        return figsCode;
    if (c.size() != 1)
        return ltrsCode;
    const char16_t ch = c[0].unicode();
    for (UInt8 k = 0; k < 30; ++k) {
        if (ch != 0 && (keys[k].letter == ch || keys[k].figure == ch))
            return UInt8(k + 1);
    }
    return ltrsCode;
}

bool isLTRS(const QString& c)
{
    return !c.isEmpty() && lettersCase().contains(c);
}

} // namespace uH
