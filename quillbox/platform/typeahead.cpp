/*
 * Finds the row whose text, with its leading whitespace skipped, begins case-insensitively with
 * the letters typed so far; `typed` collects letters until a pause longer than the keyboard input
 * interval clears it.
 */
#include "platform/typeahead.h"

#include <QApplication>

int TypeAhead::find(const QString &search, int rowCount, int currentRow,
                    const std::function<QString(int row)> &textOf)
{
    if (!sinceTyped.isValid() || sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        typed.clear();
    sinceTyped.start();
    typed += search;
    if (typed.isEmpty() || rowCount == 0)
        return -1;
    const bool repeated = typed.size() > 1 && typed.count(typed.front()) == typed.size();
    const QString wanted = repeated ? typed.left(1) : typed;
    // One letter, or a run of one letter such as "ss", starts one past the current row so that it
    // moves on; a word such as "se" starts at the current row, so a row that still matches stays.
    const int from = qMax(0, currentRow) + (repeated || typed.size() == 1 ? 1 : 0);
    for (int step = 0; step < rowCount; ++step) {
        const int row = (from + step) % rowCount;
        const QString text = textOf(row);
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        if (QStringView(text).sliced(start).startsWith(wanted, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
