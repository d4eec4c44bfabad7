// Cutting fields out of replies, against searches that try every position in turn and lines
// read one byte at a time.
#include "referencenumbers.h"
#include "require.h"
#include "text/replyfields.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Only ASCII letters have a case here.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[at + i]) != asciiLower(word[i]))
            return false;
    }
    return true;
}

qsizetype firstIgnoringAsciiCase(QByteArrayView text, QByteArrayView word)
{
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        if (sameIgnoringAsciiCase(text, at, word))
            return at;
    }
    return -1;
}

qsizetype firstExactly(QByteArrayView text, QByteArrayView word, qsizetype from)
{
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        if (text.sliced(at, word.size()) == word)
            return at;
    }
    return -1;
}

QByteArray referenceCutField(QByteArrayView reply, QByteArrayView label, qsizetype skip, QByteArrayView endMarker)
{
    const qsizetype labelAt = firstIgnoringAsciiCase(reply, label);
    if (labelAt < 0 || labelAt + skip > reply.size())
        return {};
    const qsizetype start = labelAt + skip;
    const qsizetype end = firstExactly(reply, endMarker, start);
    return end < 0 ? QByteArray() : reply.sliced(start, end - start).toByteArray();
}

// A number that stands at the very start of a field of a status line, read by strtod from the run
// of characters that can belong to a decimal number, and brought to the nearest whole number; it
// must not be negative.
std::optional<qint32> referenceWholeNumber(QByteArrayView field)
{
    std::string run;
    for (const char c : field) {
        const bool decimal = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!decimal)
            break;
        run += c;
    }
    char *end = nullptr;
    const double value = std::strtod(run.c_str(), &end);
    if (end == run.c_str())
        return std::nullopt;
    const std::optional<qint32> number = referenceRoundToInt32(value);
    return number && *number >= 0 ? number : std::nullopt;
}

std::optional<qint32> referenceMessageCount(QByteArrayView statusLine)
{
    return referenceWholeNumber(referenceCutField(statusLine, " ", 1, " "));
}

std::optional<qint32> referenceStatusLineSize(QByteArrayView statusLine)
{
    if (!statusLine.startsWith("+OK "))
        return std::nullopt;
    QByteArrayView field = statusLine.sliced(4);
    if (const qsizetype blank = firstExactly(field, " ", 0); blank >= 0)
        field = field.first(blank);
    return referenceWholeNumber(field);
}

// The lines of a multi-line reply after its status line, up to the closing "." or the end of what
// arrived, each as its words: the runs of bytes between blanks.
QList<QList<QByteArrayView>> listedLines(QByteArrayView reply)
{
    QList<QList<QByteArrayView>> lines;
    qsizetype at = firstExactly(reply, "\r\n", 0);
    while (at >= 0) {
        const qsizetype start = at + 2;
        at = firstExactly(reply, "\r\n", start);
        const QByteArrayView line = reply.sliced(start, (at < 0 ? reply.size() : at) - start);
        if (line == ".")
            break;
        QList<QByteArrayView> words;
        qsizetype wordStart = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ' ') {
                if (i > wordStart)
                    words.append(line.sliced(wordStart, i - wordStart));
                wordStart = i + 1;
            }
        }
        lines.append(words);
    }
    return lines;
}

// A number of a "LIST" or "UIDL" line: digits alone, up to the largest signed 32-bit number.
std::optional<qint32> referencePlainNumber(QByteArrayView text)
{
    const std::optional<quint64> value = referenceDigitsUpTo(QString::fromLatin1(text), "2147483647");
    return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
}

std::map<qint32, qint32> referenceListSizes(QByteArrayView reply)
{
    std::map<qint32, qint32> sizes;
    for (const QList<QByteArrayView> &words : listedLines(reply)) {
        if (words.size() < 2)
            continue;
        const std::optional<qint32> number = referencePlainNumber(words[0]);
        const std::optional<qint32> size = referencePlainNumber(words[1]);
        if (number && size && *number > 0)
            sizes[*number] = *size;
    }
    return sizes;
}

// RFC 1939: an id is one to 70 characters in the range 0x21 to 0x7E.
bool referenceIsUniqueId(QByteArrayView id)
{
    if (id.size() < 1 || id.size() > 70)
        return false;
    for (const char c : id) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    }
    return true;
}

// The ids that find their message beyond doubt: read whole from the second word to the line end,
// of RFC 1939's shape, and given once in the whole reply.
std::map<qint32, QByteArray> referenceUniqueIds(QByteArrayView reply)
{
    std::map<qint32, QByteArray> byNumber;
    std::map<QByteArray, int> given;
    for (const QList<QByteArrayView> &words : listedLines(reply)) {
        if (words.size() < 2)
            continue;
        const std::optional<qint32> number = referencePlainNumber(words[0]);
        if (!number || *number <= 0)
            continue;
        const qsizetype idStart = words[1].data() - reply.data();
        const qsizetype lineEnd = firstExactly(reply, "\r\n", idStart);
        const QByteArray id = reply.sliced(idStart, (lineEnd < 0 ? reply.size() : lineEnd) - idStart).toByteArray();
        byNumber[*number] = id;
        ++given[id];
    }
    std::map<qint32, QByteArray> identifying;
    for (const auto &[number, id] : byNumber) {
        if (referenceIsUniqueId(id) && given[id] == 1)
            identifying[number] = id;
    }
    return identifying;
}

std::map<qint32, QByteArray> identifying(const UniqueIds &ids)
{
    std::map<qint32, QByteArray> found;
    for (auto it = ids.byNumber.cbegin(); it != ids.byNumber.cend(); ++it) {
        if (ids.identifies(it.key()))
            found[it.key()] = it.value();
    }
    return found;
}

template<typename Value>
std::map<qint32, Value> sorted(const QHash<qint32, Value> &found)
{
    std::map<qint32, Value> result;
    for (auto it = found.begin(); it != found.end(); ++it)
        result[it.key()] = it.value();
    return result;
}

// The status line as the session hands it over: up to the first line feed, without a carriage
// return before it.
QByteArrayView firstLine(QByteArrayView reply)
{
    const qsizetype lineFeed = firstExactly(reply, "\n", 0);
    const QByteArrayView line = lineFeed < 0 ? reply : reply.first(lineFeed);
    return line.endsWith('\r') ? line.chopped(1) : line;
}

} // namespace

// The input is a reply; when it holds a byte 0x01, what follows is a label and, after another
// 0x01, an end marker for cutField, with the first byte of the input giving the skip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\x01');
    const QByteArrayView reply = parts[0];
    const QByteArrayView statusLine = firstLine(reply);

    require(messageCount(statusLine) == referenceMessageCount(statusLine), "messageCount");
    require(statusLineSize(statusLine) == referenceStatusLineSize(statusLine), "statusLineSize");
    require(sorted(listSizes(reply)) == referenceListSizes(reply), "listSizes");
    require(identifying(uniqueIds(reply)) == referenceUniqueIds(reply), "uniqueIds");

    if (parts.size() >= 3) {
        const qsizetype skip = size > 0 ? data[0] % 16 : 0;
        require(cutField(reply, parts[1], skip, parts[2]) == referenceCutField(reply, parts[1], skip, parts[2]),
                "cutField");
    }
    return 0;
}
