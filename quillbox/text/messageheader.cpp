#include "text/messageheader.h"

#include "text/headerfields.h"
#include "text/headertext.h"
#include "text/oneline.h"

#include <QStringView>

namespace {

constexpr qsizetype readLimit = HeaderField::readLimit;
// How near its limit the part read looks for a blank to end at. Encoded words hold no blanks; a
// word longer than this, cut, is shown as it stands, as a broken one is.
constexpr qsizetype blankReach = 1000;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first bytes of a field that are read. Cut inside a UTF-8 character, the text would no longer
// be valid UTF-8 and would read as Windows-1252.
QByteArrayView readPart(QByteArrayView folded)
{
    if (folded.size() <= readLimit)
        return folded;
    for (qsizetype end = readLimit; end > readLimit - blankReach; --end) {
        if (folded[end] == ' ' || folded[end] == '\t')
            return folded.first(end);
    }
    qsizetype end = readLimit;
    while (end > readLimit - 4 && isContinuationByte(folded[end]))
        --end;
    return folded.first(end);
}

// The text's first keptLimit characters in a string of their own size.
QString kept(QString text, bool &cut)
{
    if (text.size() > HeaderField::keptLimit) {
        cut = true;
        const qsizetype end = HeaderField::keptLimit - (text.at(HeaderField::keptLimit - 1).isHighSurrogate() ? 1 : 0);
        return QStringView(text).first(end).toString();
    }
    text.squeeze();
    return text;
}

// A field from what follows its colon up to the end of its last line, folds and all. Both texts
// are for one-line places in the window, and an encoded word may carry any character.
HeaderField fieldFrom(QByteArrayView folded)
{
    const QByteArrayView read = readPart(folded);
    const QByteArray value = unfolded(read);
    HeaderField field{.present = true, .shown = {}, .raw = {}, .cut = read.size() < folded.size()};
    field.shown = kept(oneLineField(decodedText(value)), field.cut);
    field.raw = kept(oneLineField(eightBitText(value)), field.cut);
    return field;
}

Sender senderFrom(QByteArrayView folded)
{
    Sender sender = senderOf(unfolded(readPart(folded)));
    bool cut = false;   // the From field says so
    for (QString *text : {&sender.name, &sender.address, &sender.spoofedAddress})
        *text = kept(*text, cut);
    return sender;
}

} // namespace

MessageHeader readMessageHeader(QByteArrayView topReply)
{
    MessageHeader header;
    const QList<std::optional<QByteArrayView>> fields = topmostFields(topReply, {"From", "Subject", "Date"});
    HeaderField *const wanted[] = {&header.from, &header.subject, &header.date};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i])
            *wanted[i] = fieldFrom(*fields[i]);
    }
    if (const std::optional<QByteArrayView> &from = fields.front())
        header.sender = senderFrom(*from);
    return header;
}
