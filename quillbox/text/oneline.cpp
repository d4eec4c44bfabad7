/*
 * Walks the text once and maps each UTF-16 unit to a blank, a visible symbol, itself or nothing,
 * so the result is never longer than the text.
 */
#include "text/oneline.h"

namespace {
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
}

QString oneLineField(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // A tab (0x09) is tested here before the C0 rule below would turn it into a symbol; a line
        // feed (0x0A) becomes U+240A.
        if (c == u'\t' || c == 0x2028 || c == 0x2029)
            shown += u' ';
        else if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            shown += QChar(char16_t(0x2421));
        else if (c >= 0x80 && c <= 0x9F)
            shown += QChar::ReplacementCharacter;   // C1 controls have no symbols of their own
        else if (!isBidiControl(c))
            shown += ch;
    }
    return shown;
}
