#pragma once

#include "platform/typeahead.h"

#include <QTreeView>

// The list of messages as a table whose first column is the subject: one flat level of rows of one
// height, several chosen with Ctrl+click and Shift+click, whole rows selected. A click on a
// column's header sorts by it, a second click reverses the order, a third returns to the model's
// own order, which is also where the table starts. The first column takes the width the others
// leave; each other column starts as wide as the sample text its header gives, if any. Type-ahead
// finds subjects past their leading blank, in the order the rows are shown.
class SubjectTable : public QTreeView
{
    Q_OBJECT
public:
    // The header's role for a text as wide as a column should start, or several lines of which the
    // widest counts.
    static constexpr int WidthSampleRole = Qt::UserRole + 1;

    explicit SubjectTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void keyboardSearch(const QString &search) override;

private:
    int cellWidth(const QString &text) const;

    TypeAhead typeAhead;
};
