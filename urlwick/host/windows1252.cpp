#include "windows1252.h"

#include <array>

namespace {

// The characters of the bytes 0x80 to 0x9f; every other byte is the character of its number.
constexpr std::array<char16_t, 32> upperControls{
        u'\u20ac', u'\u0081', u'\u201a', u'\u0192', u'\u201e', u'\u2026', u'\u2020', u'\u2021',
        u'\u02c6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008d', u'\u017d', u'\u008f',
        u'\u0090', u'\u2018', u'\u2019', u'\u201c', u'\u201d', u'\u2022', u'\u2013', u'\u2014',
        u'\u02dc', u'\u2122', u'\u0161', u'\u203a', u'\u0153', u'\u009d', u'\u017e', u'\u0178'};

QChar characterOf(uchar byte)
{
    return byte >= 0x80 && byte < 0xa0 ? QChar(upperControls[byte - 0x80]) : QChar(char16_t(byte));
}

// How many UTF-8 bytes a UTF-16 unit stands for: a surrogate is half of a four-byte character.
qsizetype utf8Length(QChar unit)
{
    const char16_t code = unit.unicode();
    return code < 0x80 ? 1 : code < 0x800 || unit.isSurrogate() ? 2 : 3;
}

// The UTF-8 bytes of a code point, in order, and how many there are.
int utf8Bytes(char32_t point, std::array<uchar, 4> &bytes)
{
    if (point < 0x80) {
        bytes[0] = uchar(point);
        return 1;
    }
    const int length = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    for (int i = length - 1; i > 0; --i, point >>= 6)
        bytes[i] = uchar(0x80 | (point & 0x3f));
    constexpr std::array<uchar, 5> leadMarks{0, 0, 0xc0, 0xe0, 0xf0};
    bytes[0] = uchar(leadMarks[length] | point);
    return length;
}

} // namespace

QChar *windows1252ToUtf16(QChar *out, QByteArrayView bytes)
{
    for (const char byte : bytes)
        *out++ = characterOf(uchar(byte));
    return out;
}

void rereadUtf8AsWindows1252(QString &text)
{
    qsizetype byteCount = 0;
    for (const QChar unit : std::as_const(text))
        byteCount += utf8Length(unit);

    qsizetype read = text.size();
    text.resize(byteCount);
    QChar *const units = text.data();
    qsizetype write = byteCount;
    // No character has more UTF-16 units than UTF-8 bytes, so working from the end, what is
    // written never reaches what is still to be read.
    while (read > 0) {
        const QChar last = units[--read];
        char32_t point = last.unicode();
        if (last.isLowSurrogate() && read > 0 && units[read - 1].isHighSurrogate())
            point = QChar::surrogateToUcs4(units[--read], last);
        std::array<uchar, 4> bytes{};
        for (int i = utf8Bytes(point, bytes); i > 0; --i)
            units[--write] = characterOf(bytes[i - 1]);
    }
}
