// The mailbox's table: the unique ids it takes from the listing's reply to UIDL, and whether each
// finds its message again beyond doubt.
#include "mailbox/messagetable.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Doubt = UniqueIds::Doubt;

class tst_MessageTable : public QObject
{
    Q_OBJECT

private slots:
    // A table of four messages takes the ids of a reply; ids of messages it does not hold still
    // count when an id is given twice.
    void uniqueIds_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArrayList>("ids");
        QTest::addColumn<QList<Doubt>>("doubts");
        QTest::newRow("Dovecot's ids")
            << "+OK\r\n1 00000001653a1c2e\r\n2 00000002653a1c2e\r\n3 00000003653a1c2e\r\n4 00000004653a1c2e\r\n.\r\n"_ba
            << QByteArrayList{"00000001653a1c2e", "00000002653a1c2e", "00000003653a1c2e", "00000004653a1c2e"}
            << QList<Doubt>{Doubt::None, Doubt::None, Doubt::None, Doubt::None};
        QTest::newRow("an id given twice, a message without one")
            << "+OK\r\n1 same\r\n2 b\r\n4 same\r\n.\r\n"_ba << QByteArrayList{"same", "b", "", "same"}
            << QList<Doubt>{Doubt::Repeated, Doubt::None, Doubt::Missing, Doubt::Repeated};
        QTest::newRow("a message beyond the table has another's id")
            << "+OK\r\n1 a\r\n2 b\r\n3 c\r\n4 d\r\n5 b\r\n.\r\n"_ba << QByteArrayList{"a", "b", "c", "d"}
            << QList<Doubt>{Doubt::None, Doubt::Repeated, Doubt::None, Doubt::None};
        QTest::newRow("a number given twice keeps the later id")
            << "+OK\r\n1 a\r\n2 b\r\n1 z\r\n3 c\r\n4 d\r\n.\r\n"_ba << QByteArrayList{"z", "b", "c", "d"}
            << QList<Doubt>{Doubt::None, Doubt::None, Doubt::None, Doubt::None};
        QTest::newRow("ids with a blank, out of order")
            << "+OK\r\n4 d\r\n2 shared a\r\n3 shared b\r\n1 a\r\n.\r\n"_ba
            << QByteArrayList{"a", "shared a", "shared b", "d"}
            << QList<Doubt>{Doubt::None, Doubt::Malformed, Doubt::Malformed, Doubt::None};
        QTest::newRow("refused") << QByteArray() << QByteArrayList{"", "", "", ""}
                                 << QList<Doubt>{Doubt::Missing, Doubt::Missing, Doubt::Missing, Doubt::Missing};
    }

    void uniqueIds()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArrayList, ids);
        QFETCH(QList<Doubt>, doubts);
        MessageTable table;
        for (int n = 1; n <= 4; ++n)
            table.append([](MessageEntry &) {});
        // Ids taken before are replaced whole.
        table.takeUniqueIds("+OK\r\n1 old1\r\n2 old2\r\n3 old3\r\n4 old4\r\n.\r\n"_ba);
        QCOMPARE(table.uniqueIdOf(3), "old3"_ba);
        table.takeUniqueIds(reply);
        for (qint32 n = 1; n <= 4; ++n) {
            QCOMPARE(table.uniqueIdOf(n), ids[n - 1]);
            QCOMPARE(table.doubtAbout(n), doubts[n - 1]);
        }
    }
};

QTEST_GUILESS_MAIN(tst_MessageTable)
#include "tst_messagetable.moc"
