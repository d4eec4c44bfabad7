// Decoding the header of a reply to "TOP": memory safety under the sanitizers, fields fit for one
// line whatever the reply, and the fields against the text that a reference wrote into them, cut
// into encoded words and plain text the way mail programs cut a long subject or name.
#include "require.h"
#include "showable.h"
#include "text/messageheader.h"
#include "text/oneline.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

bool sameField(const auto &a, const auto &b)
{
    return a.present == b.present && a.shown == b.shown && a.raw == b.raw && a.cut == b.cut;
}

// What a field keeps of a text: its first characters, a surrogate pair never split.
QString keptOf(const QString &text)
{
    if (text.size() <= HeaderField::keptLimit)
        return text;
    return text.first(HeaderField::keptLimit - (text.at(HeaderField::keptLimit - 1).isHighSurrogate() ? 1 : 0));
}

bool keptWhole(const HeaderField &field)
{
    return field.shown.size() <= HeaderField::keptLimit && field.raw.size() <= HeaderField::keptLimit;
}

bool emptyWhenAbsent(const auto &field)
{
    return field.present || (field.shown.isEmpty() && field.raw.isEmpty());
}

bool showableOnOneLine(const HeaderField &field)
{
    return showableOnOneLine(field.shown) && showableOnOneLine(field.raw);
}

// --- The reference: a writer of header values ------------------------------------------------
// It writes a text as a run of pieces, each an RFC 2047 encoded word (B or Q, UTF-8 or ISO-8859-1)
// or plain text, with a blank, a fold or nothing between them, and knows what the value must read:
// the pieces' texts in order, with the white space between two encoded words gone and every other
// separator kept, unfolded (RFC 2047 section 6.2, RFC 5322 section 2.2.3). It encodes; it never
// decodes, so it shares no step with the reader it checks.

enum class Kind { Base64, Quoted, Plain };

QByteArray quotedPrintable(const QByteArray &bytes)
{
    QByteArray text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            text += '_';
        else if (byte > ' ' && byte < 0x7F && byte != '=' && byte != '?' && byte != '_')
            text += c;
        else
            text += '=' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    return text;
}

bool fitsLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Plain text that no reader takes for (part of) an encoded word, and that no unfolding or trimming
// changes: no "=" or "?", no line end, no blank at either end.
bool writableAsPlain(const QString &text)
{
    if (text.isEmpty() || text.front() == u' ' || text.front() == u'\t' || text.back() == u' '
        || text.back() == u'\t')
        return false;
    for (const QChar c : text) {
        if (c == u'=' || c == u'?' || c == u'\r' || c == u'\n')
            return false;
    }
    return true;
}

bool startsCharacter(const QByteArray &utf8, qsizetype at)
{
    return at == 0 || at == utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80;
}

struct WrittenValue {
    QByteArray folded;   // as it stands in the header, after "Name:"
    QString reads;       // what it must read as, decoded
    QString unfolded;    // what it must read as, not decoded
};

// Each byte of `shape` cuts and writes the next piece of `text`: bits 0-2 its length in bytes of
// UTF-8 less one, bits 3-4 its kind (B, Q, plain, B), bit 5 ISO-8859-1 rather than UTF-8, bits 6-7
// what follows it ("", " ", CR LF blank, CR LF tab). When the shape runs out, the rest of the text
// is one more word. A cut inside a character is allowed between two UTF-8 words, which a reader
// joins before it converts them.
WrittenValue written(const QString &text, QByteArrayView shape)
{
    static const QByteArray separators[] = {"", " ", "\r\n ", "\r\n\t"};
    const QByteArray utf8 = text.toUtf8();
    WrittenValue value{.folded = " ", .reads = {}, .unfolded = {}};
    QByteArray reads = " ";   // in UTF-8, since a piece may end inside a character
    QByteArray pendingSeparator;
    bool lastWasWord = false;
    qsizetype from = 0;
    for (qsizetype index = 0; from < utf8.size(); ++index) {
        const bool shaped = index < shape.size();
        const auto bits = shaped ? static_cast<unsigned char>(shape[index]) : 0;
        const qsizetype to = shaped ? qMin(utf8.size(), from + (bits & 0x07) + 1) : utf8.size();
        const QByteArray bytes = utf8.sliced(from, to - from);
        const QString pieceText = QString::fromUtf8(bytes);
        const bool whole = startsCharacter(utf8, from) && startsCharacter(utf8, to);
        Kind kind = std::array{Kind::Base64, Kind::Quoted, Kind::Plain, Kind::Base64}[(bits >> 3) & 0x03];
        if (kind == Kind::Plain && !(whole && writableAsPlain(pieceText)))
            kind = Kind::Base64;
        const bool latin1 = whole && (bits & 0x20) && fitsLatin1(pieceText);

        QByteArray piece;
        if (kind == Kind::Plain) {
            piece = bytes;
        } else {
            // Charset names in either case: a reader must join words whose names differ only so.
            QByteArray charset = latin1 ? "ISO-8859-1" : "UTF-8";
            if (index % 2)
                charset = charset.toLower();
            const QByteArray encoded = latin1 ? pieceText.toLatin1() : bytes;
            piece = "=?" + charset + (kind == Kind::Base64 ? "?B?" + encoded.toBase64()
                                                           : "?Q?" + quotedPrintable(encoded))
                    + "?=";
        }
        const bool isWord = kind != Kind::Plain;
        value.folded += pendingSeparator + piece;
        if (!(lastWasWord && isWord))
            reads += QByteArray(pendingSeparator).replace("\r\n", "");
        reads += bytes;
        pendingSeparator = separators[bits >> 6];
        lastWasWord = isWord;
        from = to;
    }
    value.reads = QString::fromUtf8(reads);
    value.unfolded = QString::fromUtf8(QByteArray(value.folded).replace("\r\n", ""));
    return value;
}

} // namespace

// The input as a reply; and again split at its first byte 0x01 into a text and the shape in which
// the reference writes it into the sender, subject and date of a reply of its own.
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
    require(showableOnOneLine(header.from) && showableOnOneLine(header.subject) && showableOnOneLine(header.date),
            "a field carries no control character and no bidi control");
    require(keptWhole(header.from) && keptWhole(header.subject) && keptWhole(header.date),
            "no field keeps more than its bound");
    require(showableOnOneLine(header.sender.name) && showableOnOneLine(header.sender.address)
                && showableOnOneLine(header.sender.spoofedAddress),
            "the sender's texts carry no control character and no bidi control");

    const qsizetype split = input.indexOf('\x01');
    if (split < 0)
        return 0;
    const QString text = QString::fromUtf8(input.first(split));
    if (text.isEmpty())
        return 0;
    const WrittenValue value = written(text, input.sliced(split + 1));
    const QByteArray address = " <a@example.org>";
    const MessageHeader built = readMessageHeader("+OK\r\nFrom:" + value.folded + address + "\r\nSubject:"
                                                  + value.folded + "\r\nDate:" + value.folded
                                                  + "\r\n\r\nbody\r\n.\r\n");
    // The blank after the colon stays in front of the text. What a reader shows of the text on one
    // line is oneLineField's to say, which has tests of its own.
    const QString reads = oneLineField(value.reads);
    const QString unfolded = oneLineField(value.unfolded);
    const QString shownAddress = QString::fromLatin1(address);
    require(built.subject.present && built.from.present && built.date.present, "every field is found");
    const auto cut = [](const QString &shown, const QString &raw) {
        return shown.size() > HeaderField::keptLimit || raw.size() > HeaderField::keptLimit;
    };
    // Where the part read of a longer field ends is the reader's to choose; what it keeps is bounded.
    if (value.folded.size() > HeaderField::readLimit) {
        require(built.subject.cut && built.date.cut, "a field longer than is read is cut");
    } else {
        require(built.subject.shown == keptOf(reads) && built.date.shown == keptOf(reads),
                "a subject and a date read as the text their words were written from");
        require(built.subject.raw == keptOf(unfolded) && built.date.raw == keptOf(unfolded),
                "the fields' raw text is the value unfolded");
        require(built.subject.cut == cut(reads, unfolded) && built.date.cut == built.subject.cut,
                "a field is marked cut when, and only when, it keeps less than it holds");
    }
    if (value.folded.size() + address.size() > HeaderField::readLimit) {
        require(built.from.cut, "a field longer than is read is cut");
    } else {
        require(built.from.shown == keptOf(reads + shownAddress),
                "a sender reads as the text its words were written from");
        require(built.from.raw == keptOf(unfolded + shownAddress), "the sender's raw text is the value unfolded");
        require(built.from.cut == cut(reads + shownAddress, unfolded + shownAddress),
                "a sender is marked cut when, and only when, it keeps less than it holds");
    }
    return 0;
}
