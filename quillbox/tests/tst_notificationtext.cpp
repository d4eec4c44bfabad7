// The text of a notification of new mail: the summary in the account's name, and the senders and
// subjects as text, one line each, bounded, with markup escaped where the service reads it.
#include "notify/notificationtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a message whose headers were read unless read is false. The number and id are the same in
// every row, and the rows vary only the sender, the subject and the read flag.
NewMessage message(const QString &sender, const QString &subject, bool read = true)
{
    return NewMessage{1, "id", read, sender, subject};
}
}

class tst_NotificationText : public QObject
{
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        // The count decides between "message" and "messages"; the account name closes the summary.
        QTest::newRow("one") << 1 << "1 new message for alice@example.org";
        QTest::newRow("three") << 3 << "3 new messages for alice@example.org";
    }

    void summary()
    {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QCOMPARE(notificationSummary(count, u"alice@example.org"_s), summary);
    }

    void body_data()
    {
        QTest::addColumn<QList<NewMessage>>("messages");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("sender and subject") << QList<NewMessage>{message(u"Ann"_s, u"Lunch"_s)} << true << "Ann: Lunch";
        QTest::newRow("markup escaped")
            << QList<NewMessage>{message(u"<b>Boss</b>"_s, u"Tom & Jerry <a href=\"x\">click</a>"_s)} << true
            << "&lt;b&gt;Boss&lt;/b&gt;: Tom &amp; Jerry &lt;a href=&quot;x&quot;&gt;click&lt;/a&gt;";
        // With markup false the text goes out as written, with nothing escaped.
        QTest::newRow("as written without markup") << QList<NewMessage>{message(u"<b>Boss</b>"_s, u"A & B"_s)}
                                                    << false << "<b>Boss</b>: A & B";
        QTest::newRow("no subject") << QList<NewMessage>{message(u"Ann"_s, {})} << true << "Ann: (no subject)";
        // Without a sender the subject stands alone, with no colon before it.
        QTest::newRow("no sender") << QList<NewMessage>{message({}, u"Hello"_s)} << true << "Hello";
        // Messages whose headers were not read get no line of their own. They join the closing
        // count, so three messages give one line and "and 2 more".
        QTest::newRow("headers not read are counted")
            << QList<NewMessage>{message(u"Ann"_s, u"One"_s), message({}, {}, false), message({}, {}, false)} << true
            << "Ann: One\nand 2 more";
        QList<NewMessage> seven;
        for (int i = 1; i <= 7; ++i)
            seven << message(u"S%1"_s.arg(i), u"T%1"_s.arg(i));
        // Five lines at most; the sixth and seventh become "and 2 more".
        QTest::newRow("the first five") << seven << true << "S1: T1\nS2: T2\nS3: T3\nS4: T4\nS5: T5\nand 2 more";
        // The line keeps 120 characters, the 5 of "Ann: " and 115 of the subject, then the
        // ellipsis.
        QTest::newRow("long lines cut") << QList<NewMessage>{message(u"Ann"_s, QString(300, u'x'))} << true
                                        << u"Ann: "_s + QString(115, u'x') + u"…"_s;
        // The cut counts characters before escaping. "Ann: " (5), 114 x's and one "&" make 120,
        // and only that kept "&" becomes "&amp;", so the cut falls between characters and never
        // inside an entity.
        QTest::newRow("escaped after cutting") << QList<NewMessage>{message(u"Ann"_s, QString(114, u'x') + u"&&&"_s)}
                                               << true << u"Ann: "_s + QString(114, u'x') + u"&amp;…"_s;
    }

    void body()
    {
        QFETCH(QList<NewMessage>, messages);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QCOMPARE(notificationBody(messages, markup), body);
    }
};

QTEST_GUILESS_MAIN(tst_NotificationText)
#include "tst_notificationtext.moc"
