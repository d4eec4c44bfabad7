#pragma once

#include <QList>
#include <QStringView>

#include <array>
#include <vector>

// Where each line of a text begins. A line ends at CR LF, LF or a lone CR; the break belongs to
// neither line. The index keeps offsets only: the text stays with its owner, who passes it to
// the calls that need to look at it. A text of n breaks has n + 1 lines, so an empty text is one
// empty line and a text that ends in a break ends in an empty line.
class LineIndex
{
public:
    // Indexes `text` from scratch.
    void reset(QStringView text);
    // Indexes what was added to the end of the text since it was `oldSize` characters long; the
    // first `oldSize` characters must be the ones indexed before. A CR at the old end followed by
    // an LF at the start of the addition becomes one CR LF break.
    void extend(QStringView text, qsizetype oldSize);

    qsizetype lineCount() const { return qsizetype(starts.size()); }
    qsizetype lineStart(qsizetype line) const { return starts[size_t(line)]; }
    // Just past the last character of the line, before its break.
    qsizetype lineEnd(QStringView text, qsizetype line) const;
    // The line that holds the character at `offset` (the end of the text belongs to the last
    // line; the characters of a break to the line they end).
    qsizetype lineOf(qsizetype offset) const;

    // The few lines with the most characters, the longest first (the last line among them when
    // it is long enough). The widest line on screen is almost always one of these, so only
    // these need measuring.
    QList<qsizetype> longestLines(QStringView text) const;

private:
    void scanFrom(QStringView text, qsizetype from);
    void noteClosedLine(qsizetype line, qsizetype length);

    struct Candidate {
        qsizetype length = -1;
        qsizetype line = -1;
    };

    std::vector<qsizetype> starts{0};
    // The longest lines that already have their break; the last line can still grow.
    std::array<Candidate, 8> longest{};
    qsizetype shortestKept = -1;
};
