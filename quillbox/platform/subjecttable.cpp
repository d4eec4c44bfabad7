#include "platform/subjecttable.h"

#include <QHeaderView>

SubjectTable::SubjectTable(QWidget *parent)
    : QTreeView(parent)
{
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorClearable(true);
    // Sorting starts from no column, so that the model's own order is the first one shown.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
}

void SubjectTable::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    if (model && model->columnCount() > 0)
        header()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void SubjectTable::keyboardSearch(const QString &search)
{
    if (!model())
        return;
    const QModelIndex root = rootIndex();
    const int row = typeAhead.find(search, model()->rowCount(root), currentIndex().row(),
                                   [this, &root](int row) { return model()->index(row, 0, root).data().toString(); });
    if (row >= 0)
        selectionModel()->setCurrentIndex(model()->index(row, 0, root),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
