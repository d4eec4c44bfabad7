#include "text/replyfields.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using MessageSizes = QHash<qint32, qint32>;

class TestReplyFields : public QObject
{
    Q_OBJECT
private slots:
    void cutField_data();
    void cutField();
    void messageCount_data();
    void messageCount();
    void statusLineSize_data();
    void statusLineSize();
    void listSizes_data();
    void listSizes();
};

void TestReplyFields::cutField_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("endMarker");
    QTest::addColumn<QString>("expected");

    QTest::newRow("value after the label")
        << u"Subject: Hello\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" Hello"_s;
    QTest::newRow("first occurrence counts")
        << u"Subject: one\r\nSubject: two\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" one"_s;
    QTest::newRow("label in any case keeps the value's case")
        << u"sUbJeCt: MiXeD\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" MiXeD"_s;
    QTest::newRow("colons before the label are passed over")
        << u"X: a:b\r\nsub: c\r\nSubject: d\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" d"_s;
    QTest::newRow("label at the very start")
        << u"from: me\r\n"_s << u"from:"_s << 5 << u"\r\n"_s << u" me"_s;
    QTest::newRow("non-ASCII letters do not fold into the label")
        << u"\u017Fubject: long s\r\nSubject: plain\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" plain"_s;
    QTest::newRow("label missing")
        << u"+OK\r\nFrom: a\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << QString();
    QTest::newRow("end marker missing")
        << u"Subject: cut short"_s << u"subject:"_s << 8 << u"\r\n"_s << QString();
    QTest::newRow("end marker right at the start gives empty")
        << u"Subject:\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << QString();
    QTest::newRow("end marker before the start is not taken")
        << u"a\r\nSubject: x\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" x"_s;
    QTest::newRow("start beyond the end")
        << u"+OK"_s << u"+ok"_s << 4 << u" "_s << QString();
    QTest::newRow("end marker is matched exactly")
        << u"Subject: a\nb\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s << u" a\nb"_s;
    QTest::newRow("blank label and marker")
        << u"+OK 3 480\r\n"_s << u" "_s << 1 << u" "_s << u"3"_s;
    QTest::newRow("a look-alike letter before the label does not match")
        << u"\u00DFubject: \u00C4x\r\nsubject: y\r\n"_s << u"subject:"_s << 8 << u"\r\n"_s
        << u" y"_s;
}

void TestReplyFields::cutField()
{
    QFETCH(QString, reply);
    QFETCH(QString, label);
    QFETCH(int, skip);
    QFETCH(QString, endMarker);
    QFETCH(QString, expected);
    QCOMPARE(::cutField(reply, label, skip, endMarker), expected);
}

void TestReplyFields::messageCount_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("count and size") << u"+OK 3 4800\r\n"_s << 3;
    QTest::newRow("none") << u"+OK 0 0\r\n"_s << 0;
    QTest::newRow("large") << u"+OK 100000 123456789\r\n"_s << 100000;
    QTest::newRow("largest 32-bit") << u"+OK 2147483647 1\r\n"_s << 2147483647;
    QTest::newRow("too large for 32 bits") << u"+OK 2147483648 1\r\n"_s << 0;
    QTest::newRow("huge") << u"+OK 99999999999999999999 1\r\n"_s << 0;
    QTest::newRow("negative") << u"+OK -5 0\r\n"_s << 0;
    QTest::newRow("unreadable") << u"+OK many 0\r\n"_s << 0;
    QTest::newRow("fraction rounds half to even") << u"+OK 2.5 0\r\n"_s << 2;
    QTest::newRow("exponent") << u"+OK 1e2 0\r\n"_s << 100;
    // Without a second blank the field has no end: no count can be read.
    QTest::newRow("count without size") << u"+OK 3\r\n"_s << 0;
    QTest::newRow("bare status") << u"+OK\r\n"_s << 0;
    QTest::newRow("nothing received") << QString() << 0;
    QTest::newRow("blank before the status") << u" 4 +OK 0\r\n"_s << 4;
}

void TestReplyFields::messageCount()
{
    QFETCH(QString, reply);
    QFETCH(qint32, expected);
    QCOMPARE(::messageCount(reply), expected);
}

void TestReplyFields::statusLineSize_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<std::optional<qint32>>("expected");
    using Size = std::optional<qint32>;

    const QString header = u"\r\nFrom: a@example.org\r\nSubject: +OK 999 x\r\n\r\nbody\r\n.\r\n"_s;
    QTest::newRow("size and word") << u"+OK 1234 octets"_s + header << Size(1234);
    QTest::newRow("size alone") << u"+OK 1234"_s + header << Size(1234);
    QTest::newRow("size at the end of what arrived") << u"+OK 77"_s << Size(77);
    QTest::newRow("lower-case status") << u"+ok 55 octets"_s + header << Size(55);
    QTest::newRow("a Kelvin sign is no K") << u"+O\u212A 55 octets"_s + header << Size();
    QTest::newRow("zero") << u"+OK 0 octets"_s + header << Size(0);
    QTest::newRow("bare status line ignores the header's +OK") << u"+OK"_s + header << Size();
    QTest::newRow("status and blank") << u"+OK "_s + header << Size();
    QTest::newRow("words instead of a size") << u"+OK top of message follows"_s + header << Size();
    QTest::newRow("two blanks") << u"+OK  12 octets"_s + header << Size();
    QTest::newRow("error") << u"-ERR no such message"_s + header << Size();
    QTest::newRow("negative") << u"+OK -12 octets"_s + header << Size();
    QTest::newRow("too large") << u"+OK 3000000000 octets"_s + header << Size();
    QTest::newRow("nothing received") << QString() << Size();
    QTest::newRow("status split before its blank") << u"+OK"_s << Size();
    QTest::newRow("digits then letters") << u"+OK 12abc"_s + header << Size(12);
}

void TestReplyFields::statusLineSize()
{
    QFETCH(QString, reply);
    QFETCH(std::optional<qint32>, expected);
    QCOMPARE(::statusLineSize(reply), expected);
}

void TestReplyFields::listSizes_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<MessageSizes>("expected");
    using Sizes = MessageSizes;

    QTest::newRow("three messages")
        << u"+OK 3 messages (4200 octets)\r\n1 1200\r\n2 1000\r\n3 2000\r\n.\r\n"_s
        << Sizes{{1, 1200}, {2, 1000}, {3, 2000}};
    QTest::newRow("bare status")
        << u"+OK\r\n1 10\r\n2 20\r\n.\r\n"_s << Sizes{{1, 10}, {2, 20}};
    QTest::newRow("lower-case status") << u"+ok\r\n1 10\r\n.\r\n"_s << Sizes{{1, 10}};
    QTest::newRow("a Kelvin sign is no K") << u"+O\u212A\r\n1 10\r\n.\r\n"_s << Sizes();
    QTest::newRow("gaps after deletions")
        << u"+OK\r\n1 10\r\n4 40\r\n.\r\n"_s << Sizes{{1, 10}, {4, 40}};
    QTest::newRow("extra words and blanks")
        << u"+OK\r\n1  10 extra\r\n.\r\n"_s << Sizes{{1, 10}};
    QTest::newRow("empty mailbox") << u"+OK 0 messages\r\n.\r\n"_s << Sizes();
    QTest::newRow("error") << u"-ERR not now\r\n"_s << Sizes();
    QTest::newRow("nothing after the closing line counts")
        << u"+OK\r\n1 10\r\n.\r\n2 20\r\n"_s << Sizes{{1, 10}};
    QTest::newRow("unreadable lines are skipped")
        << u"+OK\r\nx 10\r\n2 y\r\n-3 30\r\n0 5\r\n4\r\n5 50\r\n.\r\n"_s << Sizes{{5, 50}};
    QTest::newRow("numbers beyond 32 bits are skipped")
        << u"+OK\r\n1 99999999999\r\n2 20\r\n.\r\n"_s << Sizes{{2, 20}};
    QTest::newRow("large message numbers")
        << u"+OK\r\n70000 7\r\n.\r\n"_s << Sizes{{70000, 7}};
    QTest::newRow("reply cut short") << u"+OK\r\n1 10\r\n2 2"_s << Sizes{{1, 10}, {2, 2}};
}

void TestReplyFields::listSizes()
{
    QFETCH(QString, reply);
    QFETCH(MessageSizes, expected);
    QCOMPARE(::listSizes(reply), expected);
}

QTEST_APPLESS_MAIN(TestReplyFields)
#include "tst_replyfields.moc"
