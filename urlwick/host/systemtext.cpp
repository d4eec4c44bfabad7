#include "systemtext.h"

#include "windows1252.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr QStringConverter::Flags keepEveryMark = QStringConverter::Flag::ConvertInitialBom;

struct ByteOrderMark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// The marks the web recognises. A UTF-32 mark reads as UTF-16LE, as it does there.
constexpr std::array<ByteOrderMark, 3> byteOrderMarks{{
        {"\xef\xbb\xbf", QStringConverter::Utf8},
        {"\xfe\xff", QStringConverter::Utf16BE},
        {"\xff\xfe", QStringConverter::Utf16LE},
}};

bool mayBeginAMark(QByteArrayView start)
{
    return std::any_of(byteOrderMarks.begin(), byteOrderMarks.end(), [start](const ByteOrderMark &mark) {
        return start.size() < mark.bytes.size() && mark.bytes.startsWith(start);
    });
}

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

// A wrong or hostile Content-Length must not reserve more than the machine can give; a larger
// text grows as it arrives.
constexpr qsizetype reserveLimit = qsizetype(1) << 30;

} // namespace

// Stateless: a character cut short between pieces never reaches the UTF-8 decoder, so one cut
// short at the very end is reported instead of waiting for more, and its error count tells
// whether the bytes so far were all valid.
SystemTextDecoder::SystemTextDecoder()
    : utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | keepEveryMark)
{
}

SystemTextDecoder::~SystemTextDecoder() = default;

void SystemTextDecoder::declareCharset(QByteArrayView name)
{
    charset = name.toByteArray();
    declared = Reading::Utf8OrWindows1252;
    if (charset.isEmpty())
        return;
    const QStringDecoder known(charset.constData());
    if (!known.isValid())
        return;
    const QByteArrayView canonical(known.name());
    if (canonical == "UTF-8")
        declared = Reading::Utf8;
    else if (canonical == "ISO-8859-1" || canonical == "US-ASCII" || canonical == "windows-1252")
        declared = Reading::Windows1252;
    else
        declared = Reading::Declared;
}

// One character a byte at most, in every charset read here but a few rare ones, which grow the
// text as they need.
void SystemTextDecoder::reserveFor(qsizetype byteCount)
{
    text.reserve(utf8.requiredSpace(std::clamp<qsizetype>(byteCount, 0, reserveLimit)));
}

void SystemTextDecoder::append(QByteArrayView bytes)
{
    if (reading != Reading::Undecided) {
        decodeNext(bytes);
        return;
    }
    held += bytes;
    if (!mayBeginAMark(held))
        begin(std::exchange(held, QByteArray()));
}

QString SystemTextDecoder::takeText()
{
    if (reading == Reading::Undecided)
        begin(std::exchange(held, QByteArray()));
    if (reading == Reading::Utf8 || reading == Reading::Utf8OrWindows1252)
        decodeUtf8(std::exchange(held, QByteArray()));
    reading = Reading::Undecided;
    utf8.resetState();
    other.reset();
    return std::exchange(text, QString());
}

void SystemTextDecoder::begin(QByteArrayView start)
{
    const auto mark = std::find_if(byteOrderMarks.begin(), byteOrderMarks.end(),
                                   [start](const ByteOrderMark &candidate) {
                                       return start.startsWith(candidate.bytes);
                                   });
    if (mark == byteOrderMarks.end()) {
        reading = declared;
        if (reading == Reading::Declared)
            other = std::make_unique<QStringDecoder>(charset.constData(), keepEveryMark);
        decodeNext(start);
        return;
    }
    if (mark->encoding == QStringConverter::Utf8) {
        reading = Reading::Utf8;
    } else {
        reading = Reading::Declared;
        other = std::make_unique<QStringDecoder>(mark->encoding, keepEveryMark);
    }
    decodeNext(start.sliced(mark->bytes.size()));
}

void SystemTextDecoder::decodeNext(QByteArrayView bytes)
{
    if (reading == Reading::Windows1252)
        appendWindows1252(bytes);
    else if (reading == Reading::Declared)
        decodeWith(*other, bytes);
    else
        appendUtf8(bytes);
}

void SystemTextDecoder::appendUtf8(QByteArrayView bytes)
{
    QByteArray joined;
    if (!held.isEmpty()) {
        joined = std::exchange(held, QByteArray()).append(bytes);
        bytes = joined;
    }
    const qsizetype complete = completeCharactersLength(bytes);
    decodeUtf8(bytes.first(complete));
    if (reading == Reading::Windows1252)
        appendWindows1252(bytes.sliced(complete));
    else
        held = bytes.sliced(complete).toByteArray();
}

// Bytes that end with a whole character, or the end of the document.
void SystemTextDecoder::decodeUtf8(QByteArrayView bytes)
{
    const qsizetype before = text.size();
    decodeWith(utf8, bytes);
    if (reading != Reading::Utf8OrWindows1252 || !utf8.hasError())
        return;
    // The first byte that is not UTF-8: everything is read again, as Windows-1252.
    text.truncate(before);
    rereadUtf8AsWindows1252(text);
    reading = Reading::Windows1252;
    appendWindows1252(bytes);
}

void SystemTextDecoder::appendWindows1252(QByteArrayView bytes)
{
    const qsizetype used = text.size();
    text.resize(used + bytes.size());
    windows1252ToUtf16(text.data() + used, bytes);
}

void SystemTextDecoder::decodeWith(QStringDecoder &decoder, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Decoded straight into the text's own storage, within the room reserved for it.
    const qsizetype used = text.size();
    text.resize(used + decoder.requiredSpace(bytes.size()));
    const QChar *end = decoder.appendToBuffer(text.data() + used, bytes);
    text.truncate(end - text.constData());
}
