#include "window/messagesortmodel.h"

#include <QDateTime>

#include <limits>

namespace {
using Column = MessageListModel::Column;

constexpr qint64 NotReadYet = std::numeric_limits<qint64>::min();
constexpr qint64 NoTime = std::numeric_limits<qint64>::max();
}

MessageSortModel::MessageSortModel(MessageListModel *messages, QObject *parent)
    : QSortFilterProxyModel(parent)
    , messages(messages)
{
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(MessageListModel::SortKeyRole);
    connect(messages, &QAbstractItemModel::modelAboutToBeReset, this, [this] { sentTimes = {}; });
    setSourceModel(messages);
}

QModelIndex MessageSortModel::indexOf(qint32 message, Column column) const
{
    return mapFromSource(messages->indexOf(message, column));
}

void MessageSortModel::sort(int column, Qt::SortOrder order)
{
    if (column != int(Column::Date))
        sentTimes = {};
    QSortFilterProxyModel::sort(column, order);
}

qint64 MessageSortModel::sentAt(const QModelIndex &sourceIndex) const
{
    const int row = sourceIndex.row();
    if (row >= sentTimes.size())
        sentTimes.resize(qMax(row + 1, messages->rowCount()), NotReadYet);
    qint64 &sent = sentTimes[row];
    if (sent == NotReadYet) {
        const QDateTime time = sourceIndex.data(sortRole()).toDateTime();
        sent = time.isValid() ? time.toMSecsSinceEpoch() : NoTime;
    }
    return sent;
}

// The proxy asks lessThan(right, left) when the order is descending; what is to come last or keep
// the server's order either way is turned round for it. Ties are broken by the server's order so
// that a row listed while the rows are sorted falls in where a sort of them all would put it.
bool MessageSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    const bool leftUndated = left.column() == int(Column::Date) && sentAt(left) == NoTime;
    const bool rightUndated = right.column() == int(Column::Date) && sentAt(right) == NoTime;
    if (leftUndated != rightUndated)
        return ascending ? rightUndated : leftUndated;
    if (const int order = compare(left, right); order != 0)
        return order < 0;
    return ascending ? left.row() < right.row() : right.row() < left.row();
}

// Below, at or above zero as the left row comes before, with or after the right one in the
// ascending order.
int MessageSortModel::compare(const QModelIndex &left, const QModelIndex &right) const
{
    const auto compareNumbers = [](qint64 a, qint64 b) { return int(a > b) - int(a < b); };
    switch (Column(left.column())) {
    case Column::Subject:
    case Column::From: {
        const QString leftText = left.data(sortRole()).toString();
        const QString rightText = right.data(sortRole()).toString();
        return collator.compare(QStringView(leftText).trimmed(), QStringView(rightText).trimmed());
    }
    case Column::Date:
        return compareNumbers(sentAt(left), sentAt(right));
    case Column::Size:
        return compareNumbers(left.data(sortRole()).toLongLong(), right.data(sortRole()).toLongLong());
    }
    return 0;
}
