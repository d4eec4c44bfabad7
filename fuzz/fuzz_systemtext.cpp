// Decoding downloaded bytes, against a UTF-8 decoder that takes one sequence at a time.
#include "host/systemtext.h"
#include "require.h"

#include <QString>

#include <cstdint>

namespace {

bool isContinuation(uint8_t byte)
{
    return byte >= 0x80 && byte <= 0xbf;
}

// The code point of the valid UTF-8 sequence at `at` and its length; a length of 0 when none
// starts there. Overlong forms, surrogates and points past U+10FFFF are not valid.
std::pair<char32_t, size_t> sequenceAt(const uint8_t *bytes, size_t size, size_t at)
{
    const uint8_t lead = bytes[at];
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (at + length > size)
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[at + i]))
            return {0, 0};
        point = point << 6 | (bytes[at + i] & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
        return {0, 0};
    return {point, length};
}

// Every byte that starts no valid sequence becomes one U+FFFD, and decoding goes on with the next.
QString referenceText(const uint8_t *bytes, size_t size)
{
    QString text;
    for (size_t at = 0; at < size;) {
        const auto [point, length] = sequenceAt(bytes, size, at);
        if (length == 0) {
            text += QChar::ReplacementCharacter;
            ++at;
            continue;
        }
        text += QStringView(QChar::fromUcs4(point));
        at += length;
    }
    return text;
}

// The decoder is fed the bytes whole, and cut into pieces of a size the input's first byte picks:
// the text must be the reference's either way.
QString decoded(QByteArrayView bytes, qsizetype pieceSize)
{
    SystemTextDecoder decoder;
    decoder.reserveFor(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        decoder.append(bytes.sliced(at, qMin(pieceSize, bytes.size() - at)));
    return decoder.takeText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString expected = referenceText(data, size);
    require(decoded(bytes, qMax<qsizetype>(bytes.size(), 1)) == expected,
            "SystemTextDecoder decodes UTF-8, one U+FFFD a stray byte");
    const qsizetype pieceSize = size > 0 ? 1 + data[0] % 7 : 1;
    require(decoded(bytes, pieceSize) == expected, "SystemTextDecoder gives the same text, cut anywhere");
    return 0;
}
