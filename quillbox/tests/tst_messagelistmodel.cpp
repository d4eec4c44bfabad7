// The list of messages as a model over the mailbox's table: each column's text, the tool tip, how
// a marked row shows in every column, rows in batches; and the order a header click chooses, with
// marks and the selection following the message.
#include "mailbox/messagetable.h"
#include "window/messagelistmodel.h"
#include "window/messagesortmodel.h"

#include "platform/subjecttable.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using Column = MessageListModel::Column;

namespace {

// A message as the mailbox lists it: its entry, and what the table keeps beside the entries of a
// few.
struct Listed {
    MessageEntry entry;
    QString headerRefused;
    QStringList fieldsAsSent;
};

// The fields as the header reader gives them, blank first.
Listed listed(const QString &from, const QString &subject, const QString &date, qint32 bytes)
{
    Listed message;
    message.entry.setFields(from, subject, date);
    message.entry.Bytes = bytes;
    message.entry.HasSubject = true;
    return message;
}

void add(MessageTable &table, const QList<Listed> &messages)
{
    for (const Listed &message : messages) {
        table.append([&message](MessageEntry &row) { row = message.entry; });
        if (!message.headerRefused.isEmpty())
            table.keepHeaderRefusal(table.count(), message.headerRefused);
        if (!message.fieldsAsSent.isEmpty())
            table.keepFieldsAsSent(table.count(), message.fieldsAsSent);
    }
}

Listed refused(const QString &statusLine)
{
    Listed message;
    message.headerRefused = statusLine;
    return message;
}

// A table listed whole, and the model and the order over it.
struct Listing {
    explicit Listing(const QList<Listed> &messages)
    {
        add(table, messages);
        for (qint32 n = 1; n <= table.count(); ++n)
            model.entryListed(n);
        model.showListed();
    }
    // The messages in the order shown.
    QList<qint32> shown() const
    {
        QList<qint32> messages;
        for (int row = 0; row < sorted.rowCount(); ++row)
            messages << MessageListModel::messageOf(sorted.index(row, 0));
        return messages;
    }
    QString text(qint32 message, Column column) const { return model.indexOf(message, column).data().toString(); }

    MessageTable table;
    MessageListModel model{&table};
    MessageSortModel sorted{&model};
};

// Five messages that sort differently by every column, with ties that keep the server's order;
// one subject has no blank after its colon.
QList<Listed> fiveMessages()
{
    Listed noSubject = listed(u" Émile <e@example.org>"_s, QString(), u" 1 Jan 2024 00:00:00 GMT"_s, 700);
    noSubject.entry.HasSubject = false;
    return {listed(u" Zed <z@example.org>"_s, u" beta"_s, u" Tue, 14 Mar 2023 10:12:33 +0100 (CET)"_s, 2000),
            listed(u" ann <a@example.org>"_s, u" Alpha"_s, u" soon"_s, 50),
            listed(u" Bob <b@example.org>"_s, u"Aardvark"_s, u" Mon, 13 Mar 2023 23:00:00 -0500"_s, 4100000),
            listed(u" bob <b@example.org>"_s, u" alpha"_s, QString(), 50),
            noSubject};
}

} // namespace

class MessageListModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void columnsShowTheEntry_data()
    {
        QTest::addColumn<Listed>("entry");
        QTest::addColumn<QStringList>("columns");   // subject, from, date, size as shown
        // The date in the person's own time, short.
        const QString sent = QLocale().toString(QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC).toLocalTime(),
                                                QLocale::ShortFormat);
        QVERIFY(sent.contains(u"/24"_s));
        QTest::newRow("listed")
            << listed(u" ann@example.org"_s, u" Lunch"_s, u" Mon, 1 Jan 2024 10:00:00 +0000 (UTC)"_s, 532)
            << QStringList{u" Lunch"_s, u" ann@example.org"_s, sent, u"532 bytes"_s};
        Listed noSubject = listed(u" a"_s, QString(), u" d"_s, 4100000);
        noSubject.entry.HasSubject = false;
        QTest::newRow("no subject, megabytes")
            << noSubject << QStringList{u" (no subject)"_s, u" a"_s, u" d"_s, u"4.1 MB"_s};
        QTest::newRow("an empty subject is a subject, a date naming no time as sent")
            << listed(u" a"_s, QString(), u" soon"_s, 1500) << QStringList{QString(), u" a"_s, u" soon"_s, u"1.5 kB"_s};
        QTest::newRow("header refused")
            << refused(u"-ERR no such message"_s)
            << QStringList{u" (header not available: -ERR no such message)"_s, QString(), QString(), u"0 bytes"_s};
        const QString longText(1500, u'x');
        const QString cut = QString(1000, u'x') + QChar(0x2026);
        QTest::newRow("long fields cut at 1000 characters")
            << listed(longText, longText, longText, 1) << QStringList{cut, cut, cut, u"1 bytes"_s};
    }
    void columnsShowTheEntry()
    {
        QFETCH(Listed, entry);
        QFETCH(QStringList, columns);
        Listing listing({entry});
        QCOMPARE(listing.model.rowCount(), 1);
        for (const Column column : {Column::Subject, Column::From, Column::Date, Column::Size})
            QCOMPARE(listing.text(1, column), columns.at(int(column)));
        QCOMPARE(listing.model.headerData(int(Column::Size), Qt::Horizontal).toString(), u"Size"_s);
    }

    // The tool tip shows the fields decoded and whole, then as they were sent when that differs.
    void toolTip_data()
    {
        QTest::addColumn<Listed>("entry");
        QTest::addColumn<QString>("tip");
        const QString start = u"<p style=\"white-space:pre-wrap\">"_s;
        QTest::newRow("sent as shown")
            << listed(u" ann"_s, u" Hi <b>"_s, u" d"_s, 1)
            << start + u"Subject: Hi &lt;b&gt;<br>From: ann<br>Date: d</p>"_s;
        // Only what reads differently as sent is kept, and shown.
        Listed encoded = listed(u" ann"_s, u" Grüße"_s, u" d"_s, 1);
        encoded.fieldsAsSent = {u"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?="_s};
        QTest::newRow("sent encoded")
            << encoded
            << start + u"Subject: Grüße<br>From: ann<br>Date: d<br><br>As sent:<br>"
                       "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=</p>"_s;
        QTest::newRow("header refused") << refused(u"-ERR gone"_s) << start + u"-ERR gone</p>"_s;
    }
    void toolTip()
    {
        QFETCH(Listed, entry);
        QFETCH(QString, tip);
        Listing listing({entry});
        for (const Column column : {Column::Subject, Column::Size})
            QCOMPARE(listing.model.indexOf(1, column).data(Qt::ToolTipRole).toString(), tip);
    }

    // Entries listed become rows in one insertion per batch, at the latest after the batch's
    // interval; a reset leaves no row, and a table emptied before it shows nothing.
    void rowsComeInBatches()
    {
        MessageTable table;
        MessageListModel model(&table);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        add(table, fiveMessages().mid(0, 3));
        for (qint32 n = 1; n <= 3; ++n)
            model.entryListed(n);
        QCOMPARE(model.rowCount(), 0);
        model.showListed();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.constFirst().at(1).toInt(), 0);
        QCOMPARE(inserted.constFirst().at(2).toInt(), 2);

        add(table, fiveMessages().mid(3));
        model.entryListed(4);
        model.entryListed(5);
        QTRY_COMPARE(model.rowCount(), 5);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(MessageListModel::messageOf(model.index(4, 0)), 5);

        table.clear();
        QVERIFY(!model.index(4, 0).data().isValid());
        QCOMPARE(MessageListModel::messageOf(model.index(4, 0)), 0);
        model.reset();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.indexOf(1).isValid());
    }

    // A marked row keeps its text; it is struck through and greyed, and announced as marked, in
    // every column. The mark changes nothing a row is sorted by.
    void markedRowShowsInEveryColumn()
    {
        Listing listing(fiveMessages());
        QPalette palette;
        palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
        listing.model.setPalette(palette);
        QSignalSpy changed(&listing.model, &QAbstractItemModel::dataChanged);
        listing.table.edit(2).Deleted = true;
        listing.model.entryChanged(2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.constFirst().at(0).toModelIndex().row(), 1);
        QVERIFY(!changed.constFirst().at(2).value<QList<int>>().contains(MessageListModel::SortKeyRole));

        for (const Column column : {Column::Subject, Column::From, Column::Date, Column::Size}) {
            const QModelIndex marked = listing.model.indexOf(2, column);
            QCOMPARE(marked.data().toString(), listing.text(2, column));
            const QFont font = marked.data(Qt::FontRole).value<QFont>();
            QVERIFY(font.strikeOut());
            QCOMPARE(font.resolveMask(), uint(QFont::StrikeOutResolved));   // the view's font gives the rest
            QCOMPARE(marked.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
            QCOMPARE(marked.data(Qt::AccessibleTextRole).toString(), listing.text(2, column) + u", marked for deletion"_s);
            QCOMPARE(marked.data(Qt::AccessibleDescriptionRole).toString(), u"Marked for deletion"_s);

            const QModelIndex unmarked = listing.model.indexOf(1, column);
            for (const int role : {int(Qt::FontRole), int(Qt::ForegroundRole), int(Qt::AccessibleTextRole),
                                   int(Qt::AccessibleDescriptionRole)})
                QVERIFY(unmarked.data(role).isNull());
        }
    }

    // Subjects and senders sort alphabetically whatever their case and leading blank, dates by the
    // time they name with the undated last either way, sizes by their bytes; ties keep the
    // server's order. The first click on Date and Size sorts the newest and largest first.
    void sortsByColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QList<qint32>>("messages");
        QTest::newRow("the server's order") << -1 << Qt::AscendingOrder << QList<qint32>{1, 2, 3, 4, 5};
        QTest::newRow("subject") << int(Column::Subject) << Qt::AscendingOrder << QList<qint32>{5, 3, 2, 4, 1};
        QTest::newRow("subject reversed") << int(Column::Subject) << Qt::DescendingOrder << QList<qint32>{1, 2, 4, 3, 5};
        QTest::newRow("sender") << int(Column::From) << Qt::AscendingOrder << QList<qint32>{2, 3, 4, 5, 1};
        QTest::newRow("sender reversed") << int(Column::From) << Qt::DescendingOrder << QList<qint32>{1, 5, 3, 4, 2};
        QTest::newRow("date") << int(Column::Date) << Qt::AscendingOrder << QList<qint32>{3, 1, 5, 2, 4};
        QTest::newRow("date reversed") << int(Column::Date) << Qt::DescendingOrder << QList<qint32>{5, 1, 3, 2, 4};
        QTest::newRow("size") << int(Column::Size) << Qt::AscendingOrder << QList<qint32>{2, 4, 5, 1, 3};
        QTest::newRow("size reversed") << int(Column::Size) << Qt::DescendingOrder << QList<qint32>{3, 1, 5, 2, 4};
    }
    void sortsByColumn()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QList<qint32>, messages);
        Listing listing(fiveMessages());
        listing.sorted.sort(column, order);
        QCOMPARE(listing.sorted.sortColumn(), column);
        QCOMPARE(listing.shown(), messages);
        for (int row = 0; row < messages.size(); ++row)
            QCOMPARE(listing.sorted.indexOf(messages.at(row)).row(), row);
        if (column >= 0) {
            const Qt::SortOrder firstClick = column == int(Column::Date) || column == int(Column::Size)
                                                 ? Qt::DescendingOrder : Qt::AscendingOrder;
            QCOMPARE(listing.model.headerData(column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(), int(firstClick));
        }
    }

    // In the table, the first click on Date shows the newest first, the second the oldest, the
    // third the server's order.
    void dateHeaderClicks()
    {
        Listing listing(fiveMessages());
        SubjectTable table;
        table.setModel(&listing.sorted);
        table.resize(600, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QHeaderView *header = table.header();
        const int date = int(Column::Date);
        const QPoint dateHeader(header->sectionViewportPosition(date) + header->sectionSize(date) / 2, header->height() / 2);
        for (const QList<qint32> &expected : {QList<qint32>{5, 1, 3, 2, 4}, QList<qint32>{3, 1, 5, 2, 4}, QList<qint32>{1, 2, 3, 4, 5}}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
            QCOMPARE(listing.shown(), expected);
        }
    }

    // Entries listed while the rows are sorted fall into their places; the server's order comes
    // back with every message.
    void entriesListedWhileSortedFallIntoPlace()
    {
        const QList<Listed> five = fiveMessages();
        Listing listing(five.mid(0, 2));
        listing.sorted.sort(int(Column::Date), Qt::DescendingOrder);
        QCOMPARE(listing.shown(), (QList<qint32>{1, 2}));
        add(listing.table, five.mid(2));
        for (const qint32 n : {3, 4, 5})
            listing.model.entryListed(n);
        listing.model.showListed();
        QCOMPARE(listing.shown(), (QList<qint32>{5, 1, 3, 2, 4}));
        listing.sorted.sort(-1);
        QCOMPARE(listing.shown(), (QList<qint32>{1, 2, 3, 4, 5}));
    }

    // A mark made on a message shows on the row of that message however the rows are ordered, and
    // the selection stays with the messages chosen.
    void marksAndSelectionFollowTheMessage()
    {
        Listing listing(fiveMessages());
        QItemSelectionModel selection(&listing.sorted);
        selection.setCurrentIndex(listing.sorted.indexOf(2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const auto chosen = [&selection] {
            QList<qint32> messages;
            for (const QModelIndex &index : selection.selectedRows())
                messages << MessageListModel::messageOf(index);
            return messages;
        };
        listing.sorted.sort(int(Column::Size), Qt::DescendingOrder);
        QCOMPARE(listing.shown(), (QList<qint32>{3, 1, 5, 2, 4}));
        QCOMPARE(MessageListModel::messageOf(selection.currentIndex()), 2);
        QCOMPARE(chosen(), QList<qint32>{2});

        listing.table.edit(5).Deleted = true;
        listing.model.entryChanged(5);
        QCOMPARE(listing.shown(), (QList<qint32>{3, 1, 5, 2, 4}));   // a mark moves no row
        for (int row = 0; row < listing.sorted.rowCount(); ++row) {
            const bool struck = listing.sorted.index(row, int(Column::From)).data(Qt::FontRole).value<QFont>().strikeOut();
            QCOMPARE(struck, row == 2);
        }
        listing.sorted.sort(-1);
        QCOMPARE(listing.sorted.index(4, 0).data(Qt::AccessibleDescriptionRole).toString(), u"Marked for deletion"_s);
        QCOMPARE(chosen(), QList<qint32>{2});
        QCOMPARE(selection.currentIndex().row(), 1);
    }
};

QTEST_MAIN(MessageListModelTest)
#include "tst_messagelistmodel.moc"
