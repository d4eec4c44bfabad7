#pragma once

#include "mailbox/messageentry.h"

class MessageTable;

#include <QAbstractTableModel>
#include <QIcon>
#include <QPalette>
#include <QTimer>
#include <QVector>

// The mailbox's table as the rows of the list of messages: row r is message r + 1, in the server's
// order, with its subject, sender, date and size as columns. The subject reads as the list has
// always shown it, the date short in the person's own time (as sent when it names no time), the
// size in kB or MB. Nothing is kept per row: every text,
// tool tip, font, colour and accessible text is made from the table when a view asks for it. Rows
// come in batches, a few times a second while a listing runs, so that a large mailbox is not held
// up by laying out the view once per header.
class MessageListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Column { Subject, From, Date, Size };
    static constexpr int ColumnCount = 4;
    // What a row sorts by in a column: the text shown for the subject and the sender, the time the
    // message was sent (a QDateTime; nothing when its date names none), the size in bytes (qint64).
    static constexpr int SortKeyRole = Qt::UserRole;
    // What a cell or a tool tip shows of a header field at most; the whole field stays in the table
    // and in the retrieved message.
    static constexpr qsizetype ShownFieldLimit = 1000;
    // How long a listed entry may wait for its row.
    static constexpr int BatchIntervalMs = 100;

    // `table` is the mailbox's table, entry n message n, entry 0 unused; it outlives the model.
    explicit MessageListModel(const MessageTable *table, QObject *parent = nullptr);

    // The colours a marked row is greyed with: those of the view that shows it.
    void setPalette(const QPalette &palette);

    // What the mailbox reports, in the words of its signals.
    void entryListed(qint32 message);    // becomes a row with the next batch
    void showListed();                   // every entry listed so far is a row now, as a listing ends
    void entryChanged(qint32 message);   // its mark or its body: how its row shows the mark
    void entriesResized(qint32 first);   // every entry from `first` on has a new size
    void reset();                        // the table was emptied, or its listing starts again

    // The message a row shows, from an index of this model or of any proxy over it; 0 for none.
    static qint32 messageOf(const QModelIndex &index);
    // The index of a message's row here; invalid while the message has no row.
    QModelIndex indexOf(qint32 message, Column column = Column::Subject) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const MessageEntry *entryAt(const QModelIndex &index) const;
    // What message n's row shows, made from the table; n has a row.
    QString shownText(qint32 message, Column column) const;
    QVariant sortKey(qint32 message, Column column) const;
    QVariant markedData(qint32 message, Column column, int role) const;
    QString toolTip(qint32 message) const;
    QStringList suspicions(qint32 message) const;
    QString accessibleText(qint32 message) const;

    const MessageTable *table;
    QPalette palette;
    QIcon warningIcon;   // on the first column of a row that something speaks against
    int shownRows = 0;
    qint32 listedUpTo = 0;
    QTimer batchTimer;
};
