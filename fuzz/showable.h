#pragma once

#include <QString>

#include <algorithm>

// What a one-line place never shows: control characters (C0, DEL, C1), bidi embeddings,
// overrides and isolates.
inline bool showableOnOneLine(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
}
