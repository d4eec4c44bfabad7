// Which messages are new on a server without unique ids, from the sizes before and now.
#include "mailbox/newbysize.h"

#include <QTest>

class tst_NewBySize : public QObject
{
    Q_OBJECT

private slots:
    void knownBySize_data()
    {
        QTest::addColumn<QList<qint32>>("before");
        QTest::addColumn<QList<qint32>>("now");
        // The number of messages at the start of now taken for ones seen before; those after it
        // count as new. In every row it is the longest run at the start of now whose sizes occur
        // in the same order in before. For example, after {100, 200, 300}, the list {200, 300,
        // 400} gives 2: 200 and 300 follow each other in before, and 400 is not there.
        QTest::addColumn<qsizetype>("known");
        QTest::newRow("nothing changed") << QList<qint32>{100, 200, 300} << QList<qint32>{100, 200, 300} << qsizetype(3);
        QTest::newRow("two arrived") << QList<qint32>{100, 200} << QList<qint32>{100, 200, 150, 150} << qsizetype(2);
        QTest::newRow("was empty") << QList<qint32>{} << QList<qint32>{100} << qsizetype(0);
        QTest::newRow("all taken away") << QList<qint32>{100, 200} << QList<qint32>{} << qsizetype(0);
        QTest::newRow("one taken from the middle") << QList<qint32>{100, 200, 300} << QList<qint32>{100, 300}
                                                   << qsizetype(2);
        QTest::newRow("taken away and arrived") << QList<qint32>{100, 200, 300} << QList<qint32>{200, 300, 400}
                                                << qsizetype(2);
        // Two old messages of 100 can stand for only two of the three now, so the third counts as
        // new.
        QTest::newRow("same size arrives again") << QList<qint32>{100, 100} << QList<qint32>{100, 100, 100}
                                                 << qsizetype(2);
        QTest::newRow("all replaced") << QList<qint32>{100, 200} << QList<qint32>{300, 400} << qsizetype(0);
        // The 20 comes after the only old message has been matched, so nothing is left for it to
        // pass for.
        QTest::newRow("new one smaller in front of nothing old") << QList<qint32>{500} << QList<qint32>{500, 20}
                                                                 << qsizetype(1);
        // Without ids, a new message the size of one taken away that stood last passes for it.
        QTest::newRow("the limit of sizes") << QList<qint32>{100, 200} << QList<qint32>{100, 200 /* a new one */}
                                            << qsizetype(2);
    }

    void knownBySize()
    {
        QFETCH(QList<qint32>, before);
        QFETCH(QList<qint32>, now);
        QFETCH(qsizetype, known);
        // The helper takes the sizes in list order, before first.
        QCOMPARE(messagesKnownBySize(before, now), known);
    }
};

QTEST_GUILESS_MAIN(tst_NewBySize)
#include "tst_newbysize.moc"
