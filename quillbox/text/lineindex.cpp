#include "text/lineindex.h"

#include <algorithm>

namespace {

// A mark every this many lines, or sooner when a line starts this many characters past the last
// mark: reaching a line from its mark reads at most about that many characters.
constexpr qsizetype linesPerMark = 128;
constexpr qsizetype charactersPerMark = 2048;

struct Break {
    qsizetype at = 0;
    // Where the line after the break starts.
    qsizetype next = 0;
};

// The first line break at or after `from`; at the end of the text when there is none. One pass
// looks for CR and LF together.
Break nextBreak(QStringView text, qsizetype from)
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype at = from; at < size; ++at) {
        // Nearly every character lies above CR: one comparison lets it pass.
        if (chars[at] > u'\r')
            continue;
        if (chars[at] == u'\n')
            return {at, at + 1};
        if (chars[at] == u'\r')
            return {at, at + 1 < size && chars[at + 1] == u'\n' ? at + 2 : at + 1};
    }
    return {size, size};
}

} // namespace

void LineIndex::reset(QStringView text)
{
    marks.assign(1, Mark{});
    count = 1;
    lastStart = 0;
    longest.fill(Candidate{});
    shortestKept = -1;
    scanFrom(text, 0);
}

void LineIndex::extend(QStringView text, qsizetype oldSize)
{
    if (oldSize < text.size() && oldSize > 0 && text[oldSize - 1] == u'\r' && text[oldSize] == u'\n') {
        // The lone CR that ended the old text was the first half of a CR LF: the line after it
        // starts one character later.
        lastStart = oldSize + 1;
        if (marks.back().line == count - 1)
            marks.back().start = lastStart;
        scanFrom(text, lastStart);
        return;
    }
    scanFrom(text, oldSize);
}

void LineIndex::scanFrom(QStringView text, qsizetype from)
{
    for (Break lineBreak = nextBreak(text, from); lineBreak.at < text.size();
         lineBreak = nextBreak(text, lineBreak.next)) {
        noteClosedLine(count - 1, lineBreak.at - lastStart);
        startLine(lineBreak.next);
    }
}

void LineIndex::startLine(qsizetype start)
{
    const qsizetype line = count++;
    lastStart = start;
    const Mark &mark = marks.back();
    if (line - mark.line >= linesPerMark || start - mark.start >= charactersPerMark)
        marks.push_back(Mark{line, start});
}

void LineIndex::noteClosedLine(qsizetype line, qsizetype length)
{
    if (length <= shortestKept)
        return;
    const auto shorter = [](const Candidate &a, const Candidate &b) { return a.length < b.length; };
    *std::min_element(longest.begin(), longest.end(), shorter) = Candidate{length, line};
    shortestKept = std::min_element(longest.begin(), longest.end(), shorter)->length;
}

std::vector<LineIndex::Mark>::const_iterator LineIndex::markAtOrBefore(qsizetype line) const
{
    const auto after = std::upper_bound(marks.begin(), marks.end(), line,
                                        [](qsizetype wanted, const Mark &mark) { return wanted < mark.line; });
    return after - 1;
}

qsizetype LineIndex::lineStart(QStringView text, qsizetype line) const
{
    const auto mark = markAtOrBefore(line);
    qsizetype start = mark->start;
    for (qsizetype passed = mark->line; passed < line; ++passed)
        start = nextBreak(text, start).next;
    return start;
}

qsizetype LineIndex::lineEnd(QStringView text, qsizetype line) const
{
    if (line + 1 >= lineCount())
        return text.size();
    const qsizetype next = lineStart(text, line + 1);
    const bool crLf = next >= 2 && text[next - 2] == u'\r' && text[next - 1] == u'\n';
    return next - (crLf ? 2 : 1);
}

qsizetype LineIndex::lineOf(QStringView text, qsizetype offset) const
{
    const auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                        [](qsizetype wanted, const Mark &mark) { return wanted < mark.start; });
    const auto mark = after - 1;
    // The lines from this mark to the next one; the last of them, however long, needs no search
    // for its end: the next mark's line starts there.
    const qsizetype nextMarkLine = after == marks.end() ? lineCount() : after->line;
    qsizetype line = mark->line;
    qsizetype start = mark->start;
    while (line + 1 < nextMarkLine) {
        const qsizetype next = nextBreak(text, start).next;
        if (next > offset)
            break;
        ++line;
        start = next;
    }
    return line;
}

QList<qsizetype> LineIndex::longestLines(QStringView text) const
{
    std::array<Candidate, 9> all{};
    std::copy(longest.begin(), longest.end(), all.begin());
    all.back() = Candidate{text.size() - lastStart, lineCount() - 1};
    std::sort(all.begin(), all.end(), [](const Candidate &a, const Candidate &b) { return a.length > b.length; });

    QList<qsizetype> lines;
    for (const Candidate &candidate : all) {
        if (candidate.line >= 0 && lines.size() < qsizetype(longest.size()))
            lines.append(candidate.line);
    }
    return lines;
}
