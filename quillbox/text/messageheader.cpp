#include "text/messageheader.h"

#include "text/gmimesetup.h"

#include <QByteArray>
#include <QRegularExpression>

#include <iconv.h>

#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the line that starts at `from` ends: at its LF, or at the end of the reply.
qsizetype endOfLine(QByteArrayView reply, qsizetype from)
{
    const qsizetype lineFeed = reply.indexOf('\n', from);
    return lineFeed < 0 ? reply.size() : lineFeed;
}

bool startsWithIgnoringCase(QByteArrayView line, QByteArrayView start)
{
    return line.size() >= start.size()
        && line.first(start.size()).compare(start, Qt::CaseInsensitive) == 0;
}

// An encoded word as RFC 2047 spells it, "=?charset?B?text?=" or with Q; printable ASCII without
// blanks or "?" inside.
const QRegularExpression &encodedWord()
{
    static const QRegularExpression word(
        QStringLiteral(R"(=\?([!->@-~]+)\?([BQbq])\?([!->@-~]*)\?=)"));
    return word;
}

// GMime decodes a word in a charset it cannot convert as if it were in the locale's charset, and
// drops what it cannot read of a broken B or Q text: such a word is better shown as it stands.
bool gmimeDecodesFaithfully(const QRegularExpressionMatch &word)
{
    static const QRegularExpression base64(
        QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$"));
    static const QRegularExpression quoted(QStringLiteral("^(?:[^=]|=[0-9A-Fa-f]{2})*$"));
    const bool isBase64 = word.capturedView(2).compare(u"b", Qt::CaseInsensitive) == 0;
    if (!(isBase64 ? base64 : quoted).match(word.captured(3)).hasMatch())
        return false;

    // A language after "*" (RFC 2231) is no part of the charset's name. GMime turns the names
    // that mail uses into the system's; the system is asked itself, because GMime's own converter
    // would read "x-unknown" as the locale's charset.
    const QByteArray charset = word.captured(1).section(u'*', 0, 0).toLatin1();
    const iconv_t converter = iconv_open("UTF-8", g_mime_charset_iconv_name(charset.constData()));
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(converter);
    return true;
}

QString decodedByGMime(QByteArrayView text)
{
    const QByteArray terminated = text.toByteArray();
    return QString::fromUtf8(
        takeGMimeString(g_mime_utils_header_decode_text(gmimeParserOptions(), terminated.constData())));
}

// The unfolded value with its encoded words decoded, but for those that GMime would garble.
QString decodedText(const QByteArray &value)
{
    QString decoded;
    qsizetype decodedUpTo = 0;
    // Latin-1 gives one character per byte, so the matches' positions are the bytes' positions.
    for (auto words = encodedWord().globalMatch(QString::fromLatin1(value)); words.hasNext();) {
        const QRegularExpressionMatch word = words.next();
        if (gmimeDecodesFaithfully(word))
            continue;
        decoded += decodedByGMime(value.sliced(decodedUpTo, word.capturedStart() - decodedUpTo));
        decoded += word.captured();
        decodedUpTo = word.capturedEnd();
    }
    return decoded + decodedByGMime(value.sliced(decodedUpTo));
}

// GMime's unfolding drops the white space that leads the value; the window has always shown it.
QString blanksAfterColon(QByteArrayView folded)
{
    QString blanks;
    for (char c : folded) {
        if (isBlank(c))
            blanks += QLatin1Char(c);
        else if (c != '\r' && c != '\n')
            break;
    }
    return blanks;
}

// A field from what follows its colon up to the end of its last line, folds and all.
HeaderField fieldFrom(QByteArrayView folded)
{
    const QByteArray value = takeGMimeString(g_mime_utils_header_unfold(folded.toByteArray().constData()));
    if (value.isEmpty())
        return {.present = true, .shown = {}, .raw = {}};
    const QString blanks = blanksAfterColon(folded);
    const QByteArray raw =
        takeGMimeString(g_mime_utils_decode_8bit(gmimeParserOptions(), value.constData(), size_t(value.size())));
    return {.present = true,
            .shown = blanks + decodedText(value),
            .raw = blanks + QString::fromUtf8(raw)};
}

} // namespace

MessageHeader readMessageHeader(QByteArrayView topReply)
{
    MessageHeader header;
    const qsizetype statusEnd = topReply.indexOf('\n');
    if (statusEnd < 0 || !startsWithIgnoringCase(topReply, "+OK"))
        return header;

    const std::pair<QByteArrayView, HeaderField *> wanted[] = {
        {"from:", &header.from}, {"subject:", &header.subject}, {"date:", &header.date}};
    qsizetype lineStart = statusEnd + 1;
    while (lineStart < topReply.size()) {
        const qsizetype lineEnd = endOfLine(topReply, lineStart);
        const QByteArrayView line = topReply.sliced(lineStart, lineEnd - lineStart);
        if (line.isEmpty() || line == "\r")
            break;   // the empty line that ends the header
        // A line that begins with a blank or a tab continues the field.
        qsizetype fieldEnd = lineEnd;
        while (fieldEnd + 1 < topReply.size() && isBlank(topReply[fieldEnd + 1]))
            fieldEnd = endOfLine(topReply, fieldEnd + 1);
        for (const auto &[name, field] : wanted) {
            if (!field->present && startsWithIgnoringCase(line, name))
                *field = fieldFrom(topReply.first(fieldEnd).sliced(lineStart + name.size()));
        }
        lineStart = fieldEnd + 1;
    }
    return header;
}
