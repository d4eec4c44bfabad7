#pragma once

#include "platform/typeahead.h"

#include <QTreeView>

// The list of messages as a table whose first column is the subject: one flat level of rows of one
// height, several chosen with Ctrl+click and Shift+click, whole rows selected. A click on a
// column's header sorts by it, a second click reverses the order, a third returns to the model's
// own order, which is also where the table starts. The first column takes the width the others
// leave. Type-ahead finds subjects past their leading blank, in the order the rows are shown.
class SubjectTable : public QTreeView
{
    Q_OBJECT
public:
    explicit SubjectTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void keyboardSearch(const QString &search) override;

private:
    TypeAhead typeAhead;
};
