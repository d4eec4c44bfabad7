#include "text/lineindex.h"

#include <algorithm>

namespace {

// indexOf searches with vector instructions, which matters for a text of tens of megabytes.
// "None" becomes the text's end so that positions compare without special cases.
qsizetype nextOf(QStringView text, char16_t c, qsizetype from)
{
    const qsizetype at = text.indexOf(QChar(c), from);
    return at < 0 ? text.size() : at;
}

} // namespace

void LineIndex::reset(QStringView text)
{
    starts.assign(1, 0);
    longest.fill(Candidate{});
    shortestKept = -1;
    scanFrom(text, 0);
}

void LineIndex::extend(QStringView text, qsizetype oldSize)
{
    if (oldSize < text.size() && oldSize > 0 && text[oldSize - 1] == u'\r' && text[oldSize] == u'\n') {
        // The lone CR that ended the old text was the first half of a CR LF: the line after it
        // starts one character later.
        starts.back() = oldSize + 1;
        scanFrom(text, oldSize + 1);
        return;
    }
    scanFrom(text, oldSize);
}

void LineIndex::scanFrom(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    qsizetype nextLf = nextOf(text, u'\n', from);
    qsizetype nextCr = nextOf(text, u'\r', from);
    while (nextLf < size || nextCr < size) {
        const qsizetype lineEnd = std::min(nextLf, nextCr);
        qsizetype after = lineEnd + 1;
        if (lineEnd == nextCr && after < size && text[after] == u'\n')
            ++after;
        noteClosedLine(lineCount() - 1, lineEnd - starts.back());
        starts.push_back(after);
        if (nextLf < after)
            nextLf = nextOf(text, u'\n', after);
        if (nextCr < after)
            nextCr = nextOf(text, u'\r', after);
    }
}

void LineIndex::noteClosedLine(qsizetype line, qsizetype length)
{
    if (length <= shortestKept)
        return;
    const auto shorter = [](const Candidate &a, const Candidate &b) { return a.length < b.length; };
    *std::min_element(longest.begin(), longest.end(), shorter) = Candidate{length, line};
    shortestKept = std::min_element(longest.begin(), longest.end(), shorter)->length;
}

qsizetype LineIndex::lineEnd(QStringView text, qsizetype line) const
{
    if (line + 1 >= lineCount())
        return text.size();
    const qsizetype next = lineStart(line + 1);
    const bool crLf = next - 2 >= lineStart(line) && text[next - 2] == u'\r' && text[next - 1] == u'\n';
    return next - (crLf ? 2 : 1);
}

qsizetype LineIndex::lineOf(qsizetype offset) const
{
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return qsizetype(after - starts.begin()) - 1;
}

QList<qsizetype> LineIndex::longestLines(QStringView text) const
{
    std::array<Candidate, 9> all{};
    std::copy(longest.begin(), longest.end(), all.begin());
    const qsizetype last = lineCount() - 1;
    all.back() = Candidate{text.size() - lineStart(last), last};
    std::sort(all.begin(), all.end(), [](const Candidate &a, const Candidate &b) { return a.length > b.length; });

    QList<qsizetype> lines;
    for (const Candidate &candidate : all) {
        if (candidate.line >= 0 && lines.size() < qsizetype(longest.size()))
            lines.append(candidate.line);
    }
    return lines;
}
