#include "text/replyfields.h"

#include "text/numbers.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <limits>

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase(const char *text, QByteArrayView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(word[i]))
            return false;
    }
    return true;
}

// Where the label first occurs, ignoring the case of ASCII letters. A label that ends in a byte
// other than a letter is found from the occurrences of that byte, which the library finds quickly;
// the rest is compared backwards from there.
qsizetype indexOfIgnoringCase(QByteArrayView text, QByteArrayView label)
{
    if (label.isEmpty())
        return 0;
    const qsizetype tail = label.size() - 1;
    const char anchor = label[tail];
    if (asciiLower(anchor) < 'a' || asciiLower(anchor) > 'z') {
        for (qsizetype at = text.indexOf(anchor, tail); at >= 0; at = text.indexOf(anchor, at + 1)) {
            if (sameIgnoringAsciiCase(text.data() + at - tail, label))
                return at - tail;
        }
        return -1;
    }
    for (qsizetype at = 0; at + label.size() <= text.size(); ++at) {
        if (sameIgnoringAsciiCase(text.data() + at, label))
            return at;
    }
    return -1;
}

// Whether the text begins with something that leadingNumber reads as a number rather than as
// the 0 of "no number at all".
bool beginsWithNumber(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at < text.size() && text[at] == '.')
        ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// A number as a status line writes it: leadingNumber's reading, brought to a whole number that is
// not negative.
std::optional<qint32> wholeNumber(QByteArrayView field)
{
    if (!beginsWithNumber(field))
        return std::nullopt;
    const std::optional<qint32> number = roundToInt32(leadingNumber(QString::fromLatin1(field)));
    if (!number || *number < 0)
        return std::nullopt;
    return number;
}

// A whole number of decimal digits alone, as in the lines of a reply to "LIST".
std::optional<qint32> plainNumber(QByteArrayView text)
{
    const std::optional<quint32> value = decimalDigits(QString::fromLatin1(text));
    if (!value || *value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*value);
}

// The lines of a multi-line reply after its status line, up to its closing "." or the end of what
// arrived, each split into its words.
template<typename Visit>
void forEachListedLine(QByteArrayView reply, Visit visit)
{
    qsizetype at = reply.indexOf("\r\n");
    while (at >= 0) {
        const qsizetype start = at + 2;
        at = reply.indexOf("\r\n", start);
        const QByteArrayView line = reply.sliced(start, (at < 0 ? reply.size() : at) - start);
        if (line == ".")
            return;
        QList<QByteArrayView> words;
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype blank = line.indexOf(' ', from);
            const qsizetype end = blank < 0 ? line.size() : blank;
            if (end > from)
                words.append(line.sliced(from, end - from));
            from = end + 1;
        }
        if (words.size() >= 2)
            visit(line, words);
    }
}

} // namespace

bool isWellFormedUniqueId(QByteArrayView id)
{
    if (id.isEmpty() || id.size() > 70)
        return false;
    for (const char c : id) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    return true;
}

QByteArray cutField(QByteArrayView reply, QByteArrayView label, qsizetype skip, QByteArrayView endMarker)
{
    const qsizetype labelAt = indexOfIgnoringCase(reply, label);
    if (labelAt < 0)
        return {};
    const qsizetype start = labelAt + skip;
    if (start > reply.size())
        return {};
    const qsizetype end = reply.indexOf(endMarker, start);
    if (end < 0)
        return {};
    return reply.sliced(start, end - start).toByteArray();
}

std::optional<qint32> messageCount(QByteArrayView statusLine)
{
    // The field ends at a blank: a line that ends right after the count has no count to read.
    return wholeNumber(cutField(statusLine, " ", 1, " "));
}

std::optional<qint32> statusLineSize(QByteArrayView statusLine)
{
    const QByteArrayView status = "+OK ";
    if (!statusLine.startsWith(status))
        return std::nullopt;
    QByteArrayView field = statusLine.sliced(status.size());
    if (const qsizetype blank = field.indexOf(' '); blank >= 0)
        field = field.first(blank);
    // The size stands right after the status: two blanks mean there is none.
    if (field.isEmpty())
        return std::nullopt;
    return wholeNumber(field);
}

QHash<qint32, qint32> listSizes(QByteArrayView listReply)
{
    QHash<qint32, qint32> sizes;
    forEachListedLine(listReply, [&sizes](QByteArrayView, const QList<QByteArrayView> &words) {
        const std::optional<qint32> number = plainNumber(words[0]);
        const std::optional<qint32> size = plainNumber(words[1]);
        if (number && size && *number > 0)
            sizes.insert(*number, *size);
    });
    return sizes;
}

void forEachUniqueId(QByteArrayView uidlReply, const std::function<void(qint32, QByteArrayView)> &take)
{
    forEachListedLine(uidlReply, [&take](QByteArrayView line, const QList<QByteArrayView> &words) {
        const std::optional<qint32> number = plainNumber(words[0]);
        if (!number || *number <= 0)
            return;
        // Whole: from the id's first character to the line end.
        take(*number, line.sliced(words[1].data() - line.data()));
    });
}

// Sorted, equal ids stand side by side: no set of every id is needed to find the repeated ones.
QSet<QByteArray> repeatedAmong(QList<QByteArrayView> ids)
{
    std::sort(ids.begin(), ids.end());
    QSet<QByteArray> repeated;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        if (ids[i] == ids[i - 1])
            repeated.insert(ids[i].toByteArray());
    }
    return repeated;
}

UniqueIds uniqueIds(QByteArrayView uidlReply)
{
    UniqueIds ids;
    QList<QByteArrayView> given;
    forEachUniqueId(uidlReply, [&](qint32 number, QByteArrayView id) {
        ids.byNumber.insert(number, id.toByteArray());
        given << id;
    });
    ids.repeated = repeatedAmong(std::move(given));
    return ids;
}

UniqueIds::Doubt UniqueIds::doubtAbout(qint32 number) const
{
    const auto id = byNumber.constFind(number);
    if (id == byNumber.cend())
        return Doubt::Missing;
    if (!isWellFormedUniqueId(*id))
        return Doubt::Malformed;
    if (repeated.contains(*id))
        return Doubt::Repeated;
    return Doubt::None;
}

QHash<QByteArray, qint32> UniqueIds::numbersById() const
{
    QHash<QByteArray, qint32> numbers;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        if (isWellFormedUniqueId(it.value()) && !repeated.contains(it.value()))
            numbers.insert(it.value(), it.key());
    }
    return numbers;
}
