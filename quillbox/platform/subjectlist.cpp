#include "platform/subjectlist.h"

#include <QApplication>

SubjectList::SubjectList(QWidget *parent)
    : QListWidget(parent)
{
}

void SubjectList::keyboardSearch(const QString &search)
{
    // Letters typed in quick succession make one word, as in the view's own type-ahead.
    if (!sinceTyped.isValid() || sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        typed.clear();
    sinceTyped.start();
    typed += search;
    if (typed.isEmpty() || count() == 0)
        return;
    // The same letter again moves on to the next entry that begins with it.
    const bool repeated = typed.size() > 1 && typed.count(typed.front()) == typed.size();
    const QString wanted = repeated ? typed.left(1) : typed;
    const int from = qMax(0, currentRow()) + (repeated || typed.size() == 1 ? 1 : 0);
    for (int step = 0; step < count(); ++step) {
        const int row = (from + step) % count();
        const QString text = item(row)->text();
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        if (QStringView(text).sliced(start).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}
