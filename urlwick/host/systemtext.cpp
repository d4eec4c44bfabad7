#include "systemtext.h"

#include <algorithm>
#include <utility>

namespace {

#ifdef Q_OS_WIN
// Where a character of the system's code page ends is the codec's own knowledge, so the bytes
// are kept and decoded once, at the end.
constexpr auto systemEncoding = QStringConverter::System;

qsizetype completeCharactersLength(QByteArrayView)
{
    return 0;
}
#else
// The system's encoding is UTF-8 here. Qt decodes its System encoding through a temporary copy
// of the whole text; named as UTF-8 it gives the same text without one.
constexpr auto systemEncoding = QStringConverter::Utf8;

// The bytes up to a character that begins in the last three and needs more than are left. The
// decoder judges a sequence by its lead byte and the bytes the lead calls for, so the text of
// this part does not depend on what comes after it.
qsizetype completeCharactersLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype start = std::max<qsizetype>(0, size - 3); start < size; ++start) {
        const auto lead = uchar(bytes[start]);
        const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (start + length > size)
            return start;
    }
    return size;
}
#endif

// A wrong or hostile Content-Length must not reserve more than the machine can give; a larger
// text grows as it arrives.
constexpr qsizetype reserveLimit = qsizetype(1) << 30;

} // namespace

// Stateless: a character cut short between pieces never reaches the decoder, so one cut short
// at the very end is reported instead of waiting for more.
SystemTextDecoder::SystemTextDecoder()
    : decoder(systemEncoding,
              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
}

void SystemTextDecoder::reserveFor(qsizetype byteCount)
{
    text.reserve(decoder.requiredSpace(std::clamp<qsizetype>(byteCount, 0, reserveLimit)));
}

void SystemTextDecoder::append(QByteArrayView bytes)
{
    if (unfinished.isEmpty()) {
        const qsizetype complete = completeCharactersLength(bytes);
        decode(bytes.first(complete));
        unfinished = bytes.sliced(complete).toByteArray();
        return;
    }
    unfinished += bytes;
    const qsizetype complete = completeCharactersLength(unfinished);
    decode(QByteArrayView(unfinished).first(complete));
    unfinished.remove(0, complete);
}

QString SystemTextDecoder::takeText()
{
    decode(unfinished);
    unfinished.clear();
    return std::exchange(text, QString());
}

void SystemTextDecoder::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Decoded straight into the text's own storage, within the room reserved for it.
    const qsizetype used = text.size();
    text.resize(used + decoder.requiredSpace(bytes.size()));
    const QChar *end = decoder.appendToBuffer(text.data() + used, bytes);
    text.truncate(end - text.constData());
}
