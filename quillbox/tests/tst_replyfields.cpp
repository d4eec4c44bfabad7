/*
 * Checks, row by row, the parsers that pull fields out of mail server replies: one field cut
 * between a label and an end marker, the message count and a size read from a status line, and
 * per-message sizes and unique ids gathered from a multi-line listing. Each _data slot declares
 * its columns and adds named rows, and the slot of the same name fetches one row at a time and
 * compares the parser's result with the expected column. The parsers are called through the global
 * scope operator because the test slots carry the same names and would otherwise be found first.
 * No state passes between rows.
 */
#include "text/replyfields.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using MessageSizes = QHash<qint32, qint32>;
using Identified = QHash<qint32, QByteArray>;
using Doubts = QHash<qint32, UniqueIds::Doubt>;
using Count = std::optional<qint32>;

// QtTest runs each plain slot once for every row added by the slot of the same name with _data
// appended, so the two names of a pair must stay matched.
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
    void uniqueIds_data();
    void uniqueIds();
};

void TestReplyFields::cutField_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("label");
    // skip counts bytes from where the label starts to where the field starts, so a skip equal to
    // the label's length begins right after it.
    QTest::addColumn<int>("skip");
    QTest::addColumn<QByteArray>("endMarker");
    QTest::addColumn<QByteArray>("expected");

    // Traced: "subject:" matches at byte 0 regardless of case, the field starts at 0 + 8, CRLF is
    // found at 14, and bytes 8 to 13 give " Hello" with its leading blank kept.
    QTest::newRow("value after the label")
        << "Subject: Hello\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " Hello"_ba;
    QTest::newRow("first occurrence counts")
        << "Subject: one\r\nSubject: two\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " one"_ba;
    QTest::newRow("label in any case keeps the value's case")
        << "sUbJeCt: MiXeD\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " MiXeD"_ba;
    // The whole label must match, so neither the colons in "X: a:b" nor "sub:" stop the search;
    // only the third line holds it.
    QTest::newRow("colons before the label are passed over")
        << "X: a:b\r\nsub: c\r\nSubject: d\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " d"_ba;
    QTest::newRow("label at the very start")
        << "from: me\r\n"_ba << "from:"_ba << 5 << "\r\n"_ba << " me"_ba;
    // Case is folded for ASCII letters only, so the multibyte sequence at the start never stands
    // in for "s" and the second line's value is taken.
    QTest::newRow("non-ASCII letters do not fold into the label")
        << "\xC5\xBFubject: long s\r\nSubject: plain\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " plain"_ba;
    QTest::newRow("label missing")
        << "+OK\r\nFrom: a\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << QByteArray();
    QTest::newRow("end marker missing")
        << "Subject: cut short"_ba << "subject:"_ba << 8 << "\r\n"_ba << QByteArray();
    QTest::newRow("end marker right at the start gives empty")
        << "Subject:\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << QByteArray();
    // The marker is searched for from the start position on, so the CRLF ending the first line is
    // never taken.
    QTest::newRow("end marker before the start is not taken")
        << "a\r\nSubject: x\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " x"_ba;
    // The label ends at byte 3 but skip is 4, so the start lies past the three-byte reply and
    // nothing is cut.
    QTest::newRow("start beyond the end")
        << "+OK"_ba << "+ok"_ba << 4 << " "_ba << QByteArray();
    QTest::newRow("end marker is matched exactly")
        << "Subject: a\nb\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " a\nb"_ba;
    // A blank label, skip 1 and a blank marker cut the first word after a blank, here "3"; the
    // messageCount rows below expect that same field.
    QTest::newRow("blank label and marker")
        << "+OK 3 480\r\n"_ba << " "_ba << 1 << " "_ba << "3"_ba;
    QTest::newRow("a look-alike letter before the label does not match")
        << "\xC3\x9Fubject: \xC3\x84x\r\nsubject: y\r\n"_ba << "subject:"_ba << 8 << "\r\n"_ba << " y"_ba;
}

void TestReplyFields::cutField()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, label);
    QFETCH(int, skip);
    QFETCH(QByteArray, endMarker);
    QFETCH(QByteArray, expected);
    QCOMPARE(::cutField(reply, label, skip, endMarker), expected);
}

void TestReplyFields::messageCount_data()
{
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<Count>("expected");

    // The count is the text between the first blank and the next one, so it needs a closing blank
    // even when the size after it is not used.
    QTest::newRow("count and size") << "+OK 3 4800"_ba << Count(3);
    QTest::newRow("none") << "+OK 0 0"_ba << Count(0);
    QTest::newRow("large") << "+OK 100000 123456789"_ba << Count(100000);
    QTest::newRow("largest 32-bit") << "+OK 2147483647 1"_ba << Count(2147483647);
    // The field is read as a number that may carry a fraction or exponent and is then rounded half
    // to even: 2.5 gives 2, 1e2 gives 100.
    QTest::newRow("fraction rounds half to even") << "+OK 2.5 0"_ba << Count(2);
    QTest::newRow("exponent") << "+OK 1e2 0"_ba << Count(100);
    QTest::newRow("blank before the status") << " 4 +OK 0"_ba << Count(4);
    // No count can be read from these.
    QTest::newRow("too large for 32 bits") << "+OK 2147483648 1"_ba << Count();
    QTest::newRow("huge") << "+OK 99999999999999999999 1"_ba << Count();
    QTest::newRow("negative") << "+OK -5 100"_ba << Count();
    QTest::newRow("unreadable") << "+OK many 0"_ba << Count();
    // With no blank after "3" the end marker is missing, so no count is read though the digits are
    // there.
    QTest::newRow("count without size: the field has no end") << "+OK 3"_ba << Count();
    QTest::newRow("bare status") << "+OK"_ba << Count();
    QTest::newRow("two blanks") << "+OK  3 0"_ba << Count();
}

void TestReplyFields::messageCount()
{
    QFETCH(QByteArray, statusLine);
    QFETCH(Count, expected);
    QCOMPARE(::messageCount(statusLine), expected);
}

void TestReplyFields::statusLineSize_data()
{
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<std::optional<qint32>>("expected");
    using Size = std::optional<qint32>;

    // The size needs no closing blank: leading digits right after "+OK " are read and what follows
    // them is ignored, so "12abc" gives 12.
    QTest::newRow("size and word") << "+OK 1234 octets"_ba << Size(1234);
    QTest::newRow("size alone") << "+OK 1234"_ba << Size(1234);
    QTest::newRow("zero") << "+OK 0 octets"_ba << Size(0);
    QTest::newRow("digits then letters") << "+OK 12abc"_ba << Size(12);
    QTest::newRow("bare status line") << "+OK"_ba << Size();
    QTest::newRow("status and blank") << "+OK "_ba << Size();
    QTest::newRow("words instead of a size") << "+OK top of message follows"_ba << Size();
    QTest::newRow("two blanks") << "+OK  12 octets"_ba << Size();
    QTest::newRow("a tab before the number") << "+OK \t12 octets"_ba << Size();
    QTest::newRow("negative") << "+OK -12 octets"_ba << Size();
    QTest::newRow("too large") << "+OK 3000000000 octets"_ba << Size();
    QTest::newRow("nothing received") << QByteArray() << Size();
}

void TestReplyFields::statusLineSize()
{
    QFETCH(QByteArray, statusLine);
    QFETCH(std::optional<qint32>, expected);
    QCOMPARE(::statusLineSize(statusLine), expected);
}

void TestReplyFields::listSizes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<MessageSizes>("expected");
    using Sizes = MessageSizes;

    // The first line is the status and is never read as an entry, even when it looks like one;
    // each later line up to the lone dot gives number and size.
    QTest::newRow("three messages")
        << "+OK 3 messages (4200 octets)\r\n1 1200\r\n2 1000\r\n3 2000\r\n.\r\n"_ba
        << Sizes{{1, 1200}, {2, 1000}, {3, 2000}};
    QTest::newRow("bare status") << "+OK\r\n1 10\r\n2 20\r\n.\r\n"_ba << Sizes{{1, 10}, {2, 20}};
    QTest::newRow("the status line is no entry") << "+OK 1 10\r\n.\r\n"_ba << Sizes();
    QTest::newRow("gaps after deletions") << "+OK\r\n1 10\r\n4 40\r\n.\r\n"_ba << Sizes{{1, 10}, {4, 40}};
    QTest::newRow("extra words and blanks") << "+OK\r\n1  10 extra\r\n.\r\n"_ba << Sizes{{1, 10}};
    QTest::newRow("empty mailbox") << "+OK 0 messages\r\n.\r\n"_ba << Sizes();
    QTest::newRow("nothing after the closing line counts")
        << "+OK\r\n1 10\r\n.\r\n2 20\r\n"_ba << Sizes{{1, 10}};
    // Each line is judged alone: a non-numeric number or size, a negative or zero number, and a
    // line without a size are all dropped, leaving only 5 50.
    QTest::newRow("unreadable lines are skipped")
        << "+OK\r\nx 10\r\n2 y\r\n-3 30\r\n0 5\r\n4\r\n5 50\r\n.\r\n"_ba << Sizes{{5, 50}};
    QTest::newRow("numbers beyond 32 bits are skipped")
        << "+OK\r\n1 99999999999\r\n2 20\r\n.\r\n"_ba << Sizes{{2, 20}};
    QTest::newRow("large message numbers") << "+OK\r\n70000 7\r\n.\r\n"_ba << Sizes{{70000, 7}};
    QTest::newRow("reply cut short") << "+OK\r\n1 10\r\n2 2"_ba << Sizes{{1, 10}, {2, 2}};
}

void TestReplyFields::listSizes()
{
    QFETCH(QByteArray, reply);
    QFETCH(MessageSizes, expected);
    QCOMPARE(::listSizes(reply), expected);
}

// Each id is read whole; only an id that is well formed and given to no other message finds its
// message again beyond doubt.
void TestReplyFields::uniqueIds_data()
{
    using Doubt = UniqueIds::Doubt;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Identified>("identified");
    QTest::addColumn<Doubts>("doubts");

    QTest::newRow("Dovecot's ids")
        << "+OK\r\n1 00000001653a1c2e\r\n2 00000002653a1c2e\r\n.\r\n"_ba
        << Identified{{1, "00000001653a1c2e"_ba}, {2, "00000002653a1c2e"_ba}} << Doubts();
    QTest::newRow("every printable character") << "+OK\r\n3 !~\"<>\r\n.\r\n"_ba << Identified{{3, "!~\"<>"_ba}}
                                                << Doubts();
    QTest::newRow("the longest id") << "+OK\r\n1 " + QByteArray(70, 'x') + "\r\n.\r\n" << Identified{{1, QByteArray(70, 'x')}}
                                    << Doubts();
    QTest::newRow("too long an id") << "+OK\r\n1 " + QByteArray(71, 'x') + "\r\n.\r\n" << Identified()
                                    << Doubts{{1, Doubt::Malformed}};
    QTest::newRow("8-bit and control characters")
        << "+OK\r\n1 a\xC3\xA9\r\n2 b\x01\r\n3 c\r\n.\r\n"_ba << Identified{{3, "c"_ba}}
        << Doubts{{1, Doubt::Malformed}, {2, Doubt::Malformed}};
    // The id is the whole rest of the line, blank included, so "shared a" and "shared b" are
    // distinct malformed ids while "shared" alone is well formed and unique.
    QTest::newRow("ids that differ after a blank are two ids, and neither is well formed")
        << "+OK\r\n1 shared a\r\n2 shared b\r\n3 shared\r\n.\r\n"_ba << Identified{{3, "shared"_ba}}
        << Doubts{{1, Doubt::Malformed}, {2, Doubt::Malformed}};
    // Messages 1 and 4 share an id, so both are Repeated and neither is identified; 3 is never
    // listed and is Missing.
    QTest::newRow("an id given twice finds neither message")
        << "+OK\r\n1 same\r\n2 other\r\n4 same\r\n.\r\n"_ba << Identified{{2, "other"_ba}}
        << Doubts{{1, Doubt::Repeated}, {4, Doubt::Repeated}, {3, Doubt::Missing}};
    QTest::newRow("unreadable numbers are skipped") << "+OK\r\nx a\r\n0 b\r\n-1 c\r\n.\r\n"_ba << Identified()
                                                    << Doubts();
    QTest::newRow("nothing after the closing line counts") << "+OK\r\n1 a\r\n.\r\n2 b\r\n"_ba
                                                           << Identified{{1, "a"_ba}} << Doubts{{2, Doubt::Missing}};
}

void TestReplyFields::uniqueIds()
{
    QFETCH(QByteArray, reply);
    QFETCH(Identified, identified);
    QFETCH(Doubts, doubts);
    const UniqueIds ids = ::uniqueIds(reply);
    Identified found;
    // byNumber is filtered through identifies(), so only ids that pin down their message are
    // compared with the identified column.
    for (auto it = ids.byNumber.cbegin(); it != ids.byNumber.cend(); ++it) {
        if (ids.identifies(it.key()))
            found.insert(it.key(), it.value());
    }
    QCOMPARE(found, identified);
    // The reverse map must be exactly as large as the identified set, so repeated or malformed ids
    // are expected to add nothing to it.
    QCOMPARE(ids.numbersById().size(), identified.size());
    for (auto it = doubts.cbegin(); it != doubts.cend(); ++it)
        QCOMPARE(ids.doubtAbout(it.key()), it.value());
}

// No QApplication is built; the moc include supplies the meta-object for the class declared in
// this file.
QTEST_APPLESS_MAIN(TestReplyFields)
#include "tst_replyfields.moc"
