#include "text/replyfields.h"

#include "text/asciicase.h"
#include "text/numbers.h"

#include <limits>

namespace {

const QStringView lineEnd = u"\r\n";

// The reply's first line, without its line end; all of it when no line end has arrived.
QStringView statusLine(QStringView reply)
{
    const qsizetype end = reply.indexOf(lineEnd);
    return end < 0 ? reply : reply.first(end);
}

// Whether the text begins with something that leadingNumber reads as a number rather than as
// the 0 of "no number at all".
bool beginsWithNumber(QStringView text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    if (at < text.size() && text[at] == u'.')
        ++at;
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

// A whole number of decimal digits alone, as in the lines of a reply to "LIST".
std::optional<qint32> plainNumber(QStringView text)
{
    const std::optional<quint32> value = decimalDigits(text);
    if (!value || *value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*value);
}

// Where the label first occurs in the text, ignoring the case of ASCII letters: the labels are
// ASCII, and comparing folded letters of the whole reply would cost far more than the reply.
// A label that ends in a colon or a blank is found from the occurrences of that character, which
// the library finds quickly; the rest is compared backwards from there.
qsizetype indexOfIgnoringCase(QStringView text, QStringView label)
{
    if (label.isEmpty())
        return 0;
    const qsizetype tail = label.size() - 1;
    const char16_t anchor = label.utf16()[tail];
    if (!isAsciiLetter(anchor)) {
        for (qsizetype at = text.indexOf(QChar(anchor), tail); at >= 0;
             at = text.indexOf(QChar(anchor), at + 1)) {
            if (matchesIgnoringAsciiCase(text.utf16() + at - tail, label))
                return at - tail;
        }
        return -1;
    }
    for (qsizetype at = 0; at + label.size() <= text.size(); ++at) {
        if (matchesIgnoringAsciiCase(text.utf16() + at, label))
            return at;
    }
    return -1;
}

// The field that starts `skip` characters after a label found at labelAt (-1: not found).
QString fieldAfter(QStringView reply, qsizetype labelAt, qsizetype skip, QStringView endMarker)
{
    if (labelAt < 0)
        return {};
    const qsizetype start = labelAt + skip;
    if (start > reply.size())
        return {};
    const qsizetype end = reply.indexOf(endMarker, start);
    if (end < 0)
        return {};
    return reply.sliced(start, end - start).toString();
}

} // namespace

QString cutField(QStringView reply, QStringView label, qsizetype skip, QStringView endMarker)
{
    return fieldAfter(reply, indexOfIgnoringCase(reply, label), skip, endMarker);
}

qint32 messageCount(QStringView statReply)
{
    const QString field = cutField(statReply, u" ", 1, u" ");
    const std::optional<qint32> count = roundToInt32(leadingNumber(field));
    return count && *count > 0 ? *count : 0;
}

std::optional<qint32> statusLineSize(QStringView reply)
{
    const QStringView status = u"+OK ";
    const QStringView line = statusLine(reply);
    if (!startsWithIgnoringAsciiCase(line, status))
        return std::nullopt;
    QStringView field = line.sliced(status.size());
    if (const qsizetype blank = field.indexOf(u' '); blank >= 0)
        field = field.first(blank);
    if (!beginsWithNumber(field))
        return std::nullopt;
    const std::optional<qint32> size = roundToInt32(leadingNumber(field));
    if (!size || *size < 0)
        return std::nullopt;
    return size;
}

QHash<qint32, qint32> listSizes(QStringView listReply)
{
    QHash<qint32, qint32> sizes;
    if (!startsWithIgnoringAsciiCase(listReply, u"+OK"))
        return sizes;
    const auto lines = listReply.split(lineEnd);
    // The first line is the status line; the closing "." or the end of what arrived ends the list.
    for (qsizetype i = 1; i < lines.size() && lines[i] != u"."; ++i) {
        const auto words = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        const std::optional<qint32> number = plainNumber(words[0]);
        const std::optional<qint32> size = plainNumber(words[1]);
        if (number && size && *number > 0)
            sizes.insert(*number, *size);
    }
    return sizes;
}
