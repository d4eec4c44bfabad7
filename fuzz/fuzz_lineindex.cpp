// The line index, built at once and piece by piece, against a list of every line start.
#include "require.h"
#include "text/lineindex.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Every line, read one character at a time.
std::vector<Line> referenceLines(QStringView text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != u'\r' && text[at] != u'\n')
            continue;
        lines.push_back({start, at});
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    lines.push_back({start, text.size()});
    return lines;
}

void requireSameLines(const LineIndex &index, QStringView text, const std::vector<Line> &lines)
{
    require(index.lineCount() == qsizetype(lines.size()), "lineCount");
    for (qsizetype line = 0; line < index.lineCount(); ++line) {
        const Line &expected = lines[size_t(line)];
        require(index.lineStart(text, line) == expected.start, "lineStart");
        require(index.lineEnd(text, line) == expected.end, "lineEnd");
        // The first and last character of the line, and those of the break that ends it.
        const qsizetype next = line + 1 < index.lineCount() ? lines[size_t(line) + 1].start : text.size() + 1;
        for (qsizetype offset : {expected.start, expected.end, expected.end + 1, next - 1}) {
            if (offset >= expected.start && offset < next)
                require(index.lineOf(text, offset) == line, "lineOf");
        }
    }

    // The longest lines, longest first; which of several of equal length comes is free.
    const QList<qsizetype> longest = index.longestLines(text);
    std::vector<qsizetype> lengths;
    for (const Line &line : lines)
        lengths.push_back(line.end - line.start);
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    require(longest.size() == std::min<qsizetype>(8, qsizetype(lines.size())), "longestLines: how many");
    for (qsizetype i = 0; i < longest.size(); ++i) {
        const Line &line = lines[size_t(longest[i])];
        require(line.end - line.start == lengths[size_t(i)], "longestLines: the longest, in order");
        require(std::count(longest.begin(), longest.end(), longest[i]) == 1, "longestLines: each once");
    }
}

} // namespace

// The first byte is the length of the pieces in which the rest arrives; each byte is a character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype pieceLength = 1 + data[0];
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::vector<Line> lines = referenceLines(text);

    LineIndex atOnce;
    atOnce.reset(text);
    requireSameLines(atOnce, text, lines);

    LineIndex growing;
    growing.reset(QStringView());
    for (qsizetype oldSize = 0; oldSize < text.size(); oldSize += pieceLength)
        growing.extend(QStringView(text).first(std::min(text.size(), oldSize + pieceLength)), oldSize);
    requireSameLines(growing, text, lines);
    return 0;
}
