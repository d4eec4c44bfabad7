// Decoding the header of a reply to "TOP" with GMime: memory safety under the sanitizers, and the
// subject against the text it was encoded from.
#include "require.h"
#include "text/messageheader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace {

bool sameField(const auto &a, const auto &b)
{
    return a.present == b.present && a.shown == b.shown && a.raw == b.raw;
}

bool emptyWhenAbsent(const auto &field)
{
    return field.present || (field.shown.isEmpty() && field.raw.isEmpty());
}

// Text that a subject shows as it is: printable, no blank at either end.
bool plainShowable(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (char32_t c : text.toUcs4()) {
        if (!QChar::isPrint(c) || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

// The reply that a server sends for a message with this subject, written as one encoded word
// of UTF-8 in base64, and `rest` as further header lines and body.
QByteArray replyWithEncodedSubject(const QString &subject, QByteArrayView rest)
{
    return "+OK 200 octets\r\nFrom: a@example.org\r\nSubject: =?UTF-8?B?" + subject.toUtf8().toBase64()
           + "?=\r\n" + rest.toByteArray() + "\r\n\r\nbody\r\n.\r\n";
}

} // namespace

// The input as a reply, and again split at its first byte 0x01 into a subject and the rest of a
// reply built around it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const MessageHeader header = readMessageHeader(input);
    require(sameField(header.from, readMessageHeader(input).from)
                    && sameField(header.subject, readMessageHeader(input).subject)
                    && sameField(header.date, readMessageHeader(input).date),
            "the same reply reads the same twice");
    require(emptyWhenAbsent(header.from) && emptyWhenAbsent(header.subject) && emptyWhenAbsent(header.date),
            "an absent field has nothing to show");

    const qsizetype split = input.indexOf('\x01');
    if (split < 0)
        return 0;
    const QString subject = QString::fromUtf8(input.first(split));
    if (!plainShowable(subject) || input.sliced(split + 1).contains('\r') || input.sliced(split + 1).contains('\n'))
        return 0;
    // The rest goes in as one more header line of its own name, so that it cannot add a subject.
    const QByteArray reply = replyWithEncodedSubject(subject, "X-Rest: " + input.sliced(split + 1).toByteArray());
    const MessageHeader built = readMessageHeader(reply);
    // The blank after the colon stays in front of the decoded text.
    require(built.subject.present && built.subject.shown == u' ' + subject,
            "an encoded subject shows as the text it encodes");
    return 0;
}
