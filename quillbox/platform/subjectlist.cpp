/*
 * Type-ahead hands each row's text to the shared finder and selects the row it returns, if any.
 */
#include "platform/subjectlist.h"

SubjectList::SubjectList(QWidget *parent)
    : QListWidget(parent)
{
}

void SubjectList::keyboardSearch(const QString &search)
{
    const int row = typeAhead.find(search, count(), currentRow(), [this](int row) { return item(row)->text(); });
    if (row >= 0)
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}
