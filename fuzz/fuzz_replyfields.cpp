// Cutting fields out of replies, against searches that try every position in turn.
#include "referencenumbers.h"
#include "require.h"
#include "text/replyfields.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <map>

namespace {

// Only ASCII letters have a case here: the labels and the status are ASCII.
char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameIgnoringAsciiCase(QStringView text, qsizetype at, QStringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != asciiLower(word[i].unicode()))
            return false;
    }
    return true;
}

qsizetype firstIgnoringAsciiCase(QStringView text, QStringView word)
{
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        if (sameIgnoringAsciiCase(text, at, word))
            return at;
    }
    return -1;
}

qsizetype firstExactly(QStringView text, QStringView word, qsizetype from)
{
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        if (text.sliced(at, word.size()) == word)
            return at;
    }
    return -1;
}

QString referenceCutField(QStringView reply, QStringView label, qsizetype skip, QStringView endMarker)
{
    const qsizetype labelAt = firstIgnoringAsciiCase(reply, label);
    if (labelAt < 0 || labelAt + skip > reply.size())
        return {};
    const qsizetype start = labelAt + skip;
    const qsizetype end = firstExactly(reply, endMarker, start);
    return end < 0 ? QString() : reply.sliced(start, end - start).toString();
}

qint32 referenceMessageCount(QStringView reply)
{
    const std::optional<double> value = referenceLeadingNumber(referenceCutField(reply, u" ", 1, u" "));
    const std::optional<qint32> count = referenceRoundToInt32(value.value_or(0.0));
    return count && *count > 0 ? *count : 0;
}

QStringView firstLine(QStringView reply)
{
    const qsizetype end = firstExactly(reply, u"\r\n", 0);
    return end < 0 ? reply : reply.first(end);
}

std::optional<qint32> referenceStatusLineSize(QStringView reply)
{
    const QStringView line = firstLine(reply);
    if (!sameIgnoringAsciiCase(line, 0, u"+OK "))
        return std::nullopt;
    QStringView field = line.sliced(4);
    const qsizetype blank = firstExactly(field, u" ", 0);
    if (blank >= 0)
        field = field.first(blank);
    // The number must stand right after the status: no blanks or tabs before it.
    if (field.startsWith(u'\t'))
        return std::nullopt;
    const std::optional<double> value = referenceLeadingNumber(field);
    if (!value)
        return std::nullopt;
    const std::optional<qint32> size = referenceRoundToInt32(*value);
    return size && *size >= 0 ? size : std::nullopt;
}

std::optional<qint32> referencePlainNumber(QStringView text)
{
    const std::optional<quint32> value = referenceDecimalDigits(text);
    if (!value || *value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*value);
}

std::map<qint32, qint32> referenceListSizes(QStringView reply)
{
    std::map<qint32, qint32> sizes;
    if (!sameIgnoringAsciiCase(reply, 0, u"+OK"))
        return sizes;
    // Line by line after the status line, up to the closing "." or the end of what arrived.
    qsizetype at = firstExactly(reply, u"\r\n", 0);
    while (at >= 0) {
        const qsizetype start = at + 2;
        at = firstExactly(reply, u"\r\n", start);
        const QStringView line = reply.sliced(start, (at < 0 ? reply.size() : at) - start);
        if (line == u".")
            break;
        QList<QStringView> words;
        for (QStringView word : line.tokenize(u' ')) {
            if (!word.isEmpty())
                words.append(word);
        }
        if (words.size() < 2)
            continue;
        const std::optional<qint32> number = referencePlainNumber(words[0]);
        const std::optional<qint32> size = referencePlainNumber(words[1]);
        if (number && size && *number > 0)
            sizes[*number] = *size;
    }
    return sizes;
}

std::map<qint32, qint32> sorted(const QHash<qint32, qint32> &sizes)
{
    std::map<qint32, qint32> result;
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        result[it.key()] = it.value();
    return result;
}

} // namespace

// The input is a reply; when it holds a byte 0x01, what follows is a label and, after another
// 0x01, an end marker for cutField, with the first byte of the input giving the skip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QStringView> parts = QStringView(input).split(u'\x01');
    const QStringView reply = parts[0];

    require(messageCount(reply) == referenceMessageCount(reply), "messageCount");
    require(statusLineSize(reply) == referenceStatusLineSize(reply), "statusLineSize");
    require(sorted(listSizes(reply)) == referenceListSizes(reply), "listSizes");

    if (parts.size() >= 3) {
        // Labels are ASCII, as cutField asks.
        QString label = parts[1].toString();
        for (QChar &c : label)
            c = QChar(c.unicode() & 0x7f);
        const qsizetype skip = size > 0 ? data[0] % 16 : 0;
        require(cutField(reply, label, skip, parts[2]) == referenceCutField(reply, label, skip, parts[2]),
                "cutField");
    }
    return 0;
}
