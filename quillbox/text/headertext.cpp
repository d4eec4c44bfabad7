#include "text/headertext.h"

#include "text/gmimesetup.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

// An encoded word as RFC 2047 spells it, "=?charset?B?text?=" or with Q; printable ASCII without
// blanks or "?" inside.
const QRegularExpression &encodedWord()
{
    static const QRegularExpression word(
        QStringLiteral(R"(=\?([!->@-~]+)\?([BQbq])\?([!->@-~]*)\?=)"));
    return word;
}

// The bytes that an encoded word carries, and the name by which the system's converter knows their
// charset.
struct WordBytes {
    QByteArray charset;
    QByteArray bytes;
};

// Nothing for a word whose text is not valid B or Q, or whose charset the system cannot convert:
// such a word is better shown as it stands.
std::optional<WordBytes> wordBytes(const QRegularExpressionMatch &word)
{
    static const QRegularExpression base64(
        QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$"));
    static const QRegularExpression quoted(QStringLiteral("^(?:[^=]|=[0-9A-Fa-f]{2})*$"));
    const bool isBase64 = word.capturedView(2).compare(u"b", Qt::CaseInsensitive) == 0;
    const QString text = word.captured(3);
    if (!(isBase64 ? base64 : quoted).match(text).hasMatch())
        return std::nullopt;

    // A language after "*" (RFC 2231) is no part of the charset's name.
    const std::optional<QByteArray> charset = systemCharset(word.captured(1).section(u'*', 0, 0).toLatin1());
    if (!charset)
        return std::nullopt;

    QByteArray bytes = text.toLatin1();
    if (isBase64)
        return WordBytes{*charset, QByteArray::fromBase64(bytes)};
    // Q is quoted-printable with "_" for a blank.
    return WordBytes{*charset, QByteArray::fromPercentEncoding(bytes.replace('_', ' '), '=')};
}

// Bytes in a charset that wordBytes() found the system can convert. A byte that the charset
// cannot read becomes U+FFFD.
QString converted(const WordBytes &text)
{
    const iconv_t converter = iconv_open("UTF-8", text.charset.constData());
    QByteArray utf8;
    char buffer[256];
    char *in = const_cast<char *>(text.bytes.constData());
    size_t inLeft = size_t(text.bytes.size());
    // Each round reads at least one byte or fills part of the buffer.
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, out - buffer);
        if (result == size_t(-1) && errno != E2BIG) {
            utf8 += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    // A converter may hold back a character until it sees what follows.
    char *out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    utf8.append(buffer, out - buffer);
    iconv_close(converter);
    return QString::fromUtf8(utf8);
}

} // namespace

// GMime's result ends at a NUL, so the stretches between NULs are read one by one.
QString eightBitText(QByteArrayView text)
{
    // ASCII, the common case, reads alike in every charset here.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(text);
    QStringList stretches;
    for (const QByteArray &stretch : text.toByteArray().split('\0')) {
        stretches += stretch.isEmpty() ? QString()
                                       : QString::fromUtf8(takeGMimeString(g_mime_utils_decode_8bit(
                                             gmimeParserOptions(), stretch.constData(), size_t(stretch.size()))));
    }
    return stretches.join(QChar(u'\0'));
}

namespace {

bool onlyBlanks(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

// GMime's own decoder is not used: it reads the B words of one charset as one stream, which ends
// at the first word's padding, and its C strings end at a NUL.
QString decodedText(QByteArrayView value)
{
    QString decoded;
    std::optional<WordBytes> joined;   // adjacent words of one charset, not yet converted
    qsizetype plainFrom = 0;
    // Latin-1 gives one character per byte, so the matches' positions are the bytes' positions.
    for (auto words = encodedWord().globalMatch(QString::fromLatin1(value)); words.hasNext();) {
        const QRegularExpressionMatch word = words.next();
        std::optional<WordBytes> read = wordBytes(word);
        if (!read)
            continue;   // stays in the plain text
        const QByteArrayView plain = QByteArrayView(value).sliced(plainFrom, word.capturedStart() - plainFrom);
        const bool adjacent = joined && onlyBlanks(plain);
        if (joined && !(adjacent && joined->charset.compare(read->charset, Qt::CaseInsensitive) == 0)) {
            decoded += converted(*joined);
            joined.reset();
        }
        if (!adjacent)
            decoded += eightBitText(plain);
        if (joined)
            joined->bytes += read->bytes;
        else
            joined = std::move(read);
        plainFrom = word.capturedEnd();
    }
    if (joined)
        decoded += converted(*joined);
    return decoded + eightBitText(QByteArrayView(value).sliced(plainFrom));
}
