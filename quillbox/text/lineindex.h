#pragma once

#include <QList>
#include <QStringView>

#include <array>
#include <vector>

// Where each line of a text begins. A line ends at CR LF, LF or a lone CR; the break belongs to
// neither line. The index keeps offsets only: the text stays with its owner, who passes it to
// the calls that need to look at it. A text of n breaks has n + 1 lines, so an empty text is one
// empty line and a text that ends in a break ends in an empty line.
//
// Only some line starts are kept, the marks: a text of nothing but line breaks would otherwise need
// an index four times its own size. A mark falls every few lines, and on the first line that
// starts a good way past the last mark, so that finding any line from its mark reads only a short
// stretch of the text.
class LineIndex
{
public:
    // Indexes `text` from scratch.
    void reset(QStringView text);
    // Indexes what was added to the end of the text since it was `oldSize` characters long; the
    // first `oldSize` characters must be the ones indexed before. A CR at the old end followed by
    // an LF at the start of the addition becomes one CR LF break.
    void extend(QStringView text, qsizetype oldSize);

    qsizetype lineCount() const { return count; }
    qsizetype lineStart(QStringView text, qsizetype line) const;
    // Just past the last character of the line, before its break.
    qsizetype lineEnd(QStringView text, qsizetype line) const;
    // The line that holds the character at `offset` (the end of the text belongs to the last
    // line; the characters of a break to the line they end).
    qsizetype lineOf(QStringView text, qsizetype offset) const;

    // The few lines with the most characters, the longest first (the last line among them when
    // it is long enough). The widest line on screen is almost always one of these, so only
    // these need measuring.
    QList<qsizetype> longestLines(QStringView text) const;

private:
    struct Mark {
        qsizetype line = 0;
        qsizetype start = 0;
    };

    void scanFrom(QStringView text, qsizetype from);
    void startLine(qsizetype start);
    void noteClosedLine(qsizetype line, qsizetype length);
    std::vector<Mark>::const_iterator markAtOrBefore(qsizetype line) const;

    struct Candidate {
        qsizetype length = -1;
        qsizetype line = -1;
    };

    std::vector<Mark> marks{Mark{}};
    qsizetype count = 1;
    qsizetype lastStart = 0;
    // The longest lines that already have their break; the last line can still grow.
    std::array<Candidate, 8> longest{};
    qsizetype shortestKept = -1;
};
