#pragma once

#include "window/messagelistmodel.h"

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QVector>

// The list of messages in the order the person chose by a click on a column's header: subjects
// and senders alphabetically, whatever their case and leading blanks; dates by the time they name,
// a message whose date names none last in either direction; sizes by their bytes. Equal rows keep
// the server's order in either direction, and column -1 is the server's order itself. A row stays with its message
// however the rows move, so marks and the selection follow the message.
class MessageSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MessageSortModel(MessageListModel *messages, QObject *parent = nullptr);

    // The index of a message's row as shown; invalid while the message has no row.
    QModelIndex indexOf(qint32 message, MessageListModel::Column column = MessageListModel::Column::Subject) const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int compare(const QModelIndex &left, const QModelIndex &right) const;
    qint64 sentAt(const QModelIndex &sourceIndex) const;

    MessageListModel *messages;
    QCollator collator;
    // The times the messages were sent, by row, read once while the rows are sorted by date: reading
    // a date is too slow to repeat for each comparison of a large mailbox. The dates of listed
    // messages never change; the table's reset empties it.
    mutable QVector<qint64> sentTimes;
};
