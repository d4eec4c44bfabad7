#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

// Type-ahead for the list of subjects. Every entry begins with the blank that follows the colon of
// its Subject line, so a view's own type-ahead, which matches from an entry's first character,
// would find nothing: here the letters typed are matched against each entry without its leading
// blanks. Letters typed in quick succession make one word; the same letter again moves on to the
// next entry that begins with it.
class TypeAhead
{
public:
    // Takes the letters just typed. The row to go to, searched from the current one and around the
    // end, or -1 when no entry begins with what was typed.
    int find(const QString &search, int rowCount, int currentRow, const std::function<QString(int row)> &textOf);

private:
    QString typed;
    QElapsedTimer sinceTyped;
};
