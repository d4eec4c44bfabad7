#include "text/messageheader.h"

#include "text/headerfields.h"
#include "text/headertext.h"
#include "text/oneline.h"

namespace {

// A field from what follows its colon up to the end of its last line, folds and all. Both texts
// are for one-line places in the window, and an encoded word may carry any character.
HeaderField fieldFrom(QByteArrayView folded)
{
    const QByteArray value = unfolded(folded);
    return {.present = true, .shown = oneLineField(decodedText(value)), .raw = oneLineField(eightBitText(value))};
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
    return header;
}
