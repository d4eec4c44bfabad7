/*
 * Sets up a flat, sortable view that selects whole rows and opens on the model's own order. Once a
 * model is set, the first column takes the width left over, and each other column grows to fit the
 * widest line of the sample text its header gives under WidthSampleRole. Each line is measured as
 * the style would draw it in a cell. A type-ahead search reads the first-column text of the rows
 * under the root index and makes the found row current, selecting the whole row.
 */
#include "platform/subjecttable.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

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
    // A third click on a sorted header clears the indicator, and the rows fall back to the model's
    // own order.
    header()->setSortIndicatorClearable(true);
    // Sorting starts from no column, so that the model's own order is the first one shown.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
}

void SubjectTable::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // With no model or no columns there is nothing to size.
    if (!model || model->columnCount() == 0)
        return;
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < model->columnCount(); ++column) {
        const QString samples = model->headerData(column, Qt::Horizontal, WidthSampleRole).toString();
        if (samples.isEmpty())
            continue;
        // Starting from the header's own hint keeps a column at least as wide as its caption. For
        // example, samples "9,999\n99,999" widen it to the wider of those two cells if that beats
        // the hint.
        int width = header()->sectionSizeHint(column);
        for (const QString &sample : samples.split(u'\n'))
            width = qMax(width, cellWidth(sample));
        header()->resizeSection(column, width);
    }
}

// The width of a cell that shows `text` whole, margins included, as the style draws it.
int SubjectTable::cellWidth(const QString &text) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    // Without this feature the style would size the cell without its text.
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

void SubjectTable::keyboardSearch(const QString &search)
{
    if (!model())
        return;
    const QModelIndex root = rootIndex();
    // With no current index the start row is -1, and the search begins from the finder's own
    // starting point.
    const int row = typeAhead.find(search, model()->rowCount(root), currentIndex().row(),
                                   [this, &root](int row) { return model()->index(row, 0, root).data().toString(); });
    if (row >= 0)
        selectionModel()->setCurrentIndex(model()->index(row, 0, root),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
