// Decoding downloaded bytes, against the rules spelled out plainly: a byte-order mark first, then
// the declared charset, then UTF-8 when every byte is valid and Windows-1252 otherwise, with a
// UTF-8 decoder that takes one sequence at a time and Qt's own Windows-1252 and UTF-16 decoders.
#include "host/systemtext.h"
#include "require.h"

#include <QString>
#include <QStringDecoder>

#include <array>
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
// Also whether there was none.
std::pair<QString, bool> referenceUtf8(const uint8_t *bytes, size_t size)
{
    QString text;
    bool valid = true;
    for (size_t at = 0; at < size;) {
        const auto [point, length] = sequenceAt(bytes, size, at);
        if (length == 0) {
            text += QChar::ReplacementCharacter;
            valid = false;
            ++at;
            continue;
        }
        text += QStringView(QChar::fromUcs4(point));
        at += length;
    }
    return {text, valid};
}

QString qtDecoded(QStringDecoder decoder, const uint8_t *bytes, size_t size)
{
    return decoder.decode(QByteArrayView(bytes, qsizetype(size)));
}

QString referenceText(const uint8_t *bytes, size_t size, QByteArrayView charset)
{
    constexpr auto keepEveryMark = QStringConverter::Flag::ConvertInitialBom;
    const auto startsWith = [&](std::initializer_list<uint8_t> mark) {
        return size >= mark.size() && std::equal(mark.begin(), mark.end(), bytes);
    };
    if (startsWith({0xef, 0xbb, 0xbf}))
        return referenceUtf8(bytes + 3, size - 3).first;
    if (startsWith({0xfe, 0xff}))
        return qtDecoded(QStringDecoder(QStringConverter::Utf16BE, keepEveryMark), bytes + 2, size - 2);
    if (startsWith({0xff, 0xfe}))
        return qtDecoded(QStringDecoder(QStringConverter::Utf16LE, keepEveryMark), bytes + 2, size - 2);
    const auto [utf8, valid] = referenceUtf8(bytes, size);
    if (charset == "utf-8" || (charset.isEmpty() && valid))
        return utf8;
    return qtDecoded(QStringDecoder("windows-1252"), bytes, size);
}

// The decoder is fed the bytes whole, and cut into pieces of a size the input's first byte picks:
// the text must be the reference's either way.
QString decoded(QByteArrayView bytes, QByteArrayView charset, qsizetype pieceSize)
{
    SystemTextDecoder decoder;
    decoder.declareCharset(charset);
    decoder.reserveFor(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        decoder.append(bytes.sliced(at, qMin(pieceSize, bytes.size() - at)));
    return decoder.takeText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The charset the bytes are declared in, picked by the last byte.
    constexpr std::array<QByteArrayView, 3> charsets{"", "utf-8", "iso-8859-1"};
    const QByteArrayView charset = size > 0 ? charsets[data[size - 1] % 3] : charsets[0];
    const QByteArrayView bytes(data, qsizetype(size));
    const QString expected = referenceText(data, size, charset);
    require(decoded(bytes, charset, qMax<qsizetype>(bytes.size(), 1)) == expected,
            "SystemTextDecoder reads the mark, the charset, or UTF-8 and else Windows-1252");
    const qsizetype pieceSize = size > 0 ? 1 + data[0] % 7 : 1;
    require(decoded(bytes, charset, pieceSize) == expected,
            "SystemTextDecoder gives the same text, cut anywhere");
    return 0;
}
