#pragma once

#include <QStringView>

// Comparisons that ignore the case of ASCII letters and of nothing else. Protocol words and
// setting keywords are ASCII; full Unicode case folding would let a look-alike such as the Kelvin
// sign pass for a K or a long s for an s.

inline char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether the word.size() characters at `text` spell `word`; the caller makes sure that they exist.
inline bool matchesIgnoringAsciiCase(const char16_t *text, QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(word.utf16()[i]))
            return false;
    }
    return true;
}

inline bool startsWithIgnoringAsciiCase(QStringView text, QStringView word)
{
    return text.size() >= word.size() && matchesIgnoringAsciiCase(text.utf16(), word);
}

inline bool equalsIgnoringAsciiCase(QStringView text, QStringView word)
{
    return text.size() == word.size() && matchesIgnoringAsciiCase(text.utf16(), word);
}
