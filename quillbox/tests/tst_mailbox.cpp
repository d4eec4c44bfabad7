// The mailbox without a window, against a scripted server: log-in and its refusals, the count,
// the listing one command at a time and pipelined, refused commands, servers that break the rules,
// STLS and the password in the clear, and Disconnect at every wait. The status log is what the mailbox
// logs, in order; the questions are answered as each case needs.
#include "support/mailboxscripts.h"
#include "support/mailboxsession.h"
#include "support/whenready.h"

#include "mailbox/listingjob.h"
#include "text/messageheader.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A server that breaks the rules, and where in the conversation it does.
enum class Hostile {
    EndlessStatusLine,      // a greeting without a line end, sent fast
    EndlessHeaderFast,      // a reply to TOP that never ends, sent fast
    EndlessHeaderTrickled,  // the same, a byte at a time
    OversizedHeader,        // a header of many lines, past the cap, that does end
    OversizedField,         // a single field past the cap
    OkayGreeting,           // "+OKAY": neither "+OK" nor "-ERR"
    OkayHeaderReply,        // the same as the status line of a multi-line reply
    ClosedInBody,           // the server closes in the middle of a RETR body
    BodyLargerThanAnnounced,
    HugeSubjects,           // many headers, each with a subject of megabytes
};

// The listing of huge subjects: this many messages, each subject this long (within the cap on a
// header's reply, so that each is kept and read whole).
constexpr int hugeSubjectMessages = 150;
constexpr qsizetype hugeSubjectBytes = 4'000'000;

bool failsInBody(Hostile kind)
{
    return kind == Hostile::ClosedInBody || kind == Hostile::BodyLargerThanAnnounced;
}

void playHostile(Hostile kind, ScriptedPop3Server &server)
{
    // Bounds on what the server sends, far above what the mailbox may take: only a mailbox that
    // keeps on reading reaches them.
    constexpr qint64 fastLimit = 256LL * 1024 * 1024;
    const QByteArray filler = QByteArray("X-Filler: ").append(QByteArray(4000, 'y')).append("\r\n");
    const auto loggedIn = [&](const QString &stat) {
        server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, stat);
    };
    switch (kind) {
    case Hostile::EndlessStatusLine:
        server.sendEndlessly(QByteArray(64 * 1024, '+'), 0, fastLimit);
        return;
    case Hostile::EndlessHeaderFast:
        loggedIn(u"+OK 1 100"_s);
        server.expect(top(1)).send("+OK\r\n").sendEndlessly(filler.repeated(16), 0, fastLimit);
        return;
    case Hostile::EndlessHeaderTrickled:
        loggedIn(u"+OK 1 100"_s);
        server.expect(top(1)).send("+OK\r\nSubject: ").sendEndlessly("z", 20, 1000);
        return;
    case Hostile::OversizedHeader: {
        QStringList lines{u"Subject: Big header"_s};
        lines += QStringList(1300, QString::fromLatin1(filler.chopped(2)));
        lines << QString() << u"body"_s;
        loggedIn(u"+OK 1 6000000"_s);
        server.replyMultiline(top(1), u"+OK 6000000 octets"_s, lines).quit();
        return;
    }
    case Hostile::OversizedField:
        loggedIn(u"+OK 1 6000000"_s);
        server.replyMultiline(top(1), u"+OK 6000000 octets"_s,
                              {u"Subject: "_s + QString(5 * 1024 * 1024, u'z'), QString(), u"body"_s})
            .quit();
        return;
    case Hostile::OkayGreeting:
        server.sendLine(u"+OKAY"_s).quit();
        return;
    case Hostile::OkayHeaderReply:
        loggedIn(u"+OK 1 100"_s);
        server.expect(top(1)).send("+OKAY 100 octets\r\nSubject: x\r\n.\r\n");
        return;
    case Hostile::ClosedInBody:
        oneMessageListed(server);
        server.expect(u"RETR 1"_s).send("+OK 5000 octets\r\n" + QByteArray(2000, 'b')).closeConnection();
        return;
    case Hostile::BodyLargerThanAnnounced:
        oneMessageListed(server);
        server.expect(u"RETR 1"_s).send("+OK 10 octets\r\n").sendEndlessly(filler.repeated(16), 0, fastLimit);
        return;
    case Hostile::HugeSubjects: {
        // One command at a time, so that the server holds one reply at a time; the subjects share
        // their bytes, and each begins with its message's number.
        const QByteArray subject(hugeSubjectBytes, 'z');
        loggedIn(u"+OK %1 %2"_s.arg(hugeSubjectMessages).arg(hugeSubjectMessages * hugeSubjectBytes));
        for (int n = 1; n <= hugeSubjectMessages; ++n) {
            server.expect(top(n)).sendChunks({{"+OK " + QByteArray::number(hugeSubjectBytes + 100) + " octets\r\n"
                                                   "From: a@example.org\r\nSubject: " + QByteArray::number(n) + ' ', 0},
                                              {subject, 0},
                                              {"\r\nDate: d\r\n\r\nbody\r\n.\r\n", 0}});
        }
        server.quit();
        return;
    }
    }
}

// Where the mailbox waits when the person presses Disconnect.
enum class Wait { Greeting, Capabilities, Listing, Body };

// What the second connection finds, after a first one ended with marks the server never took.
enum class Afterwards {
    SameMailbox,
    NumbersMoved,
    NoUniqueIds,
    IdRepeatedNow,                 // the new connection gives another message a marked one's id
    IdsWithBlanks,                 // "shared a", "shared b": no ids by RFC 1939
    LinkDroppedAfterFirstDelete,   // three marks, and the link goes after the first DELE's reply
};
// When the window closes, if it does.
enum class Closing { No, InsteadOfDisconnect, WhileCarriedOut };

// Where a server falls silent while another mailbox lists beside it, and whose Disconnect comes.
enum class Silence { NoGreeting, MidListing };
enum class Stopped { SilentAfterTheListing, SilentDuringTheListing, BusyDuringItsListing };

const QStringList loggedIn{u"CAPA"_s, u"USER ann"_s, u"PASS pw"_s};

} // namespace

Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(Wait)
Q_DECLARE_METATYPE(Afterwards)
Q_DECLARE_METATYPE(Closing)
Q_DECLARE_METATYPE(Silence)
Q_DECLARE_METATYPE(Stopped)

class MailboxTest : public QObject
{
    Q_OBJECT

private slots:
    void threeMessagesAreListed()
    {
        MailboxSession s;
        threeMessages(s.server);
        s.server.quit(u"+OK Bye"_s);
        QVERIFY2(s.open(), qPrintable(s.log));

        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, top(1), top(2), top(3)}));
        QCOMPARE(s.listed, (QList<qint32>{1, 2, 3}));
        QCOMPARE(s.entries(), 3);
        QCOMPARE(s.state(), Mailbox::State::Ready);
        QVERIFY(s.mailbox.isReady());
        const MessageEntry &second = s.entry(2);
        QCOMPARE(second.From(), u" Bob <bob@example.org>"_s);
        QCOMPARE(second.Subject(), u" Second"_s);
        QCOMPARE(second.Date(), u" Tue, 8 Dec 2026 11:00:00 +0000"_s);
        QCOMPARE(second.Bytes, 1002);
        QVERIFY(second.HasSubject);
        QVERIFY(s.mailbox.table().headerRefusalOf(2).isEmpty());
        QVERIFY(s.mailbox.table().fieldsAsSentOf(2).isEmpty());   // as sent they read the same
        QVERIFY(!s.mailbox.table().isRetrieved(2));
        QCOMPARE(s.entry(3).Bytes, 1003);
        QCOMPARE(s.log, u"+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 3 3000\r\n"_s);

        s.disconnect();
        QVERIFY(s.server.scriptFinished());
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.log.endsWith(u"+OK 3 3000\r\n+OK Bye\r\n"_s));
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(s.mailbox.canConnect());
        QCOMPARE(s.entries(), 3);   // the table outlives the connection
    }

    void sizesComeFromListWhenTopGivesNone()
    {
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 2 700"_s)
            // A bare status line; the header even holds a "+OK " of its own that must not count.
            .replyMultiline(top(1), u"+OK"_s, {u"Subject: +OK 99 reasons"_s, QString(), u"x"_s})
            .replyMultiline(u"LIST"_s, u"+OK 2 messages:"_s, {u"1 300"_s, u"2 400"_s})
            .replyMultiline(top(2), u"+OK"_s, {u"Subject: two"_s})
            .quit();
        QVERIFY2(s.open(), qPrintable(s.log));
        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, top(1), u"LIST"_s, top(2)}));
        QCOMPARE(s.entry(1).Bytes, 300);
        QCOMPARE(s.entry(2).Bytes, 400);
        s.disconnect();
        QVERIFY(s.server.scriptFinished());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("log");
        QTest::newRow("greeting refused")
            << "S: -ERR go away\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{u"QUIT"_s}
            << "-ERR go away\r\nQuillbox: Login failure!+OK Bye\r\n";
        QTest::newRow("account refused")
            << "S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{u"CAPA"_s, u"USER ann"_s, u"QUIT"_s}
            << "+OK hi\r\n-ERR who?\r\nQuillbox: Login failure!+OK Bye\r\n";
        QTest::newRow("password refused")
            << "S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: +OK\nC: PASS pw\nS: -ERR [AUTH] no\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{u"CAPA"_s, u"USER ann"_s, u"PASS pw"_s, u"QUIT"_s}
            << "+OK hi\r\n+OK\r\n-ERR [AUTH] no\r\n+OK Bye\r\n***Quillbox: Login failure!";
    }

    void loginFailures()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, sent);
        QFETCH(QString, log);
        MailboxSession s;
        s.server.conversation(script);
        QVERIFY(!s.open());
        QCOMPARE(s.opened, Mailbox::Opened::Failed);
        QCOMPARE(s.server.receivedLines(), sent);
        QCOMPARE(s.log, log);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(s.mailbox.canConnect());
        QCOMPARE(s.entries(), 0);
        QVERIFY(s.questions.told.isEmpty());
        QVERIFY(s.server.scriptFinished());
    }

    void statusLineArrivingInPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("logged");
        // A status line is complete at its line end, and the log gets all of it.
        QTest::newRow("split before the third character")
            << QList<QByteArray>{"+O", "K ready\r\n"} << "+OK ready\r\n";
        QTest::newRow("first piece just +OK")
            << QList<QByteArray>{"+OK", " ready\r\n"} << "+OK ready\r\n";
        QTest::newRow("two bytes at a time")
            << QList<QByteArray>{"+O", "K ", "re", "ad", "y\r", "\n"} << "+OK ready\r\n";
    }

    void statusLineArrivingInPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, logged);
        MailboxSession s;
        QList<ScriptedPop3Server::Chunk> chunks;
        for (const QByteArray &piece : pieces)
            chunks.append({piece, 100});
        s.server.sendChunks(chunks).reply(u"CAPA"_s, u"-ERR"_s).expect(u"USER ann"_s).closeConnection();
        QVERIFY(!s.open());
        // The greeting was taken: the account went out after it.
        QCOMPARE(s.server.receivedLines().value(1), u"USER ann"_s);
        QVERIFY2(s.log.startsWith(logged), qPrintable(s.log));
    }

    // RFC 1939: "+OK" or "-ERR" and then a blank or the line end; anything else is no consent.
    void greetingThatIsNoStatusIsALoginFailure_data()
    {
        QTest::addColumn<QString>("greeting");
        QTest::newRow("lower case") << "+ok hello";
        QTest::newRow("glued to a word") << "+OKAY_not_a_status_line";
    }

    void greetingThatIsNoStatusIsALoginFailure()
    {
        QFETCH(QString, greeting);
        MailboxSession s;
        s.server.sendLine(greeting).quit();
        QVERIFY(!s.open());
        QCOMPARE(s.server.receivedLines(), QStringList{u"QUIT"_s});   // no USER, no PASS
        QCOMPARE(s.log, greeting + u"\r\nQuillbox: Login failure!+OK Bye\r\n"_s);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
    }

    void serverGoneDuringAWait_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }

    void serverGoneDuringAWait()
    {
        QFETCH(bool, reset);
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 2 100"_s)
            .expect(top(1)).send("+OK 50 octets\r\nSubject: cut sh");
        if (reset)
            s.server.resetConnection();
        else
            s.server.closeConnection();
        QVERIFY(!s.open());
        QVERIFY2(s.log.contains(u"***Quillbox: TCP/IP Error 10054: "_s), qPrintable(s.log));
        // Nothing more is sent on the dead connection, and nothing is listed from the partial reply.
        QCOMPARE(s.server.receivedLines().last(), top(1));
        QCOMPARE(s.entries(), 0);
        QVERIFY(s.listed.isEmpty());
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(!s.mailbox.isConnected());
    }

    void refusedConnectionIsLoggedAndConnectComesBack()
    {
        MailboxSession s;
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        s.account.Server = u"127.0.0.1:%1"_s.arg(closedPort);
        QVERIFY(!s.open());
        QCOMPARE(s.opened, Mailbox::Opened::Failed);
        QVERIFY2(s.log.startsWith(u"***Quillbox: TCP/IP Error 10061: "_s), qPrintable(s.log));
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(s.mailbox.canConnect());
        QCOMPARE(s.server.connectionCount(), 0);
    }

    void statRefusedIsTold()
    {
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"-ERR busy"_s).quit();
        QVERIFY(!s.open());
        QCOMPARE(s.opened, Mailbox::Opened::Failed);
        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, u"QUIT"_s}));
        QVERIFY(s.server.scriptFinished());
        QCOMPARE(s.questions.told, QStringList{u"STAT failure!"_s});
        QVERIFY(s.log.endsWith(u"-ERR busy\r\n+OK Bye\r\n"_s));
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
    }

    void emptyMailboxDisconnectsQuietly()
    {
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"+OK 0 0"_s).quit();
        QVERIFY(!s.open());
        QCOMPARE(s.opened, Mailbox::Opened::Empty);
        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, u"QUIT"_s}));
        QVERIFY(s.server.scriptFinished());
        QVERIFY(s.questions.told.isEmpty());
        QVERIFY(s.questions.asked.isEmpty());
        QCOMPARE(s.log, u"+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 0 0\r\n+OK Bye\r\n"_s);
        QCOMPARE(s.entries(), 0);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
    }

    // A count that cannot be read is taken as an empty mailbox, and the log says so.
    void countsThatAreNoCounts_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QString>("next");
        QTest::newRow("negative") << "+OK -5 100" << "QUIT";
        QTest::newRow("beyond 32 bits") << "+OK 99999999999 0" << "QUIT";
        QTest::newRow("beyond 64 bits") << "+OK 99999999999999999999 1" << "QUIT";
        QTest::newRow("not a number") << "+OK many 0" << "QUIT";
        QTest::newRow("no blank after the count") << "+OK 3" << "QUIT";
        QTest::newRow("the largest count") << "+OK 2147483647 0" << "TOP 1 1";
    }

    void countsThatAreNoCounts()
    {
        QFETCH(QString, stat);
        QFETCH(QString, next);
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, stat).expect(next).closeConnection();
        QVERIFY(!s.open());
        QCOMPARE(s.server.receivedLines().last(), next);
        QVERIFY(s.server.scriptFinished());
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        const QString unreadable = u"***Quillbox: The number of messages cannot be read from \"%1\"; the mailbox is "
                                   "taken as empty"_s.arg(stat);
        QCOMPARE(s.log.contains(unreadable), next == u"QUIT"_s);
    }

    // A server that counts more messages than it can show, refusing header after header, is asked
    // for a bounded number of them: the listing stops with one line that says why.
    void claimedCountIsCheckedAgainstWhatTheServerShows_data()
    {
        QTest::addColumn<bool>("pipelining");
        QTest::newRow("one command at a time") << false;
        QTest::newRow("pipelined") << true;
    }

    void claimedCountIsCheckedAgainstWhatTheServerShows()
    {
        QFETCH(bool, pipelining);
        MailboxSession s;
        s.server.greeting(u"+OK POP3 server ready"_s, pipelining ? QStringList{u"PIPELINING"_s} : QStringList{u"TOP"_s})
            .login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"+OK 2000000000 1"_s);
        // Pipelined, what was in flight when the mailbox gave up is answered too.
        const int answered = pipelining ? ListingJob::FirstFlight : ListingJob::RefusalsBeforeGivingUp;
        for (int n = 1; n <= answered; ++n)
            s.server.reply(top(n), u"-ERR no such message"_s);
        s.server.quit();
        QVERIFY2(s.open(), qPrintable(QString(s.log).remove(u"-ERR no such message\r\n"_s) + s.server.errors().join(u'|') + QString::number(s.entries()) + u" "_s + QString::number(s.server.receivedLines().size())));
        QCOMPARE(s.entries(), answered);
        // No header was asked for beyond those answered: the claim of two thousand million is not
        // followed.
        const QStringList sent = s.server.receivedLines();
        QCOMPARE(std::count_if(sent.cbegin(), sent.cend(), [](const QString &line) { return line.startsWith(u"TOP "_s); }),
                 answered);
        QCOMPARE(s.log.count(u"-ERR no such message\r\n"_s), answered);
        QVERIFY(s.log.contains(u"***Quillbox: The server refused %1 headers in a row; it does not hold the 2000000000 "
                                "messages it counted, so the listing stops at %2"_s
                                    .arg(ListingJob::RefusalsBeforeGivingUp).arg(answered)));
        s.disconnect();
        QVERIFY(s.server.scriptFinished());
    }

    // Pipelined, a reply that no command asked for would shift every later header onto the wrong
    // message. Caught at the end of the listing, the headers are listed again one command at a
    // time; caught later, the connection is closed and nothing marked is deleted.
    void outOfStepRepliesAreCaught_data()
    {
        QTest::addColumn<bool>("late");
        QTest::newRow("within the listing") << false;
        QTest::newRow("after it") << true;
    }

    void outOfStepRepliesAreCaught()
    {
        QFETCH(bool, late);
        MailboxSession s;
        const auto headerOf = [](const QString &subject) { return header(u"a@example.org"_s, subject, u"d"_s); };
        const QByteArray stray = ScriptedPop3Server::multiline(u"+OK"_s, headerOf(u"Nobody asked"_s));
        QByteArray replies;
        for (const auto &[n, subject] : {std::pair{1, u"First"_s}, std::pair{2, u"Second"_s}, std::pair{3, u"Third"_s}}) {
            replies += ScriptedPop3Server::multiline(u"+OK"_s, headerOf(subject));
            if (n == 1 && !late)
                replies += stray;
        }
        // The headers carry no size, so LIST follows the first.
        s.server.greeting(u"+OK POP3 server ready"_s, {u"PIPELINING"_s}).login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 3 300"_s)
            .expect(top(1)).expect(top(2)).expect(top(3)).send(replies)
            .replyMultiline(u"LIST"_s, u"+OK"_s, {u"1 100"_s, u"2 100"_s, u"3 100"_s});
        if (late) {
            s.server.reply(u"DELE 2"_s, u"+OK"_s).hold().send(stray);
        } else {
            s.server.quit().greeting(u"+OK POP3 server ready"_s, {u"PIPELINING"_s}).login(u"ann"_s, u"pw"_s)
                .reply(u"STAT"_s, u"+OK 3 300"_s);
            for (const auto &[n, subject] : {std::pair{1, u"First"_s}, std::pair{2, u"Second"_s}, std::pair{3, u"Third"_s}})
                s.server.replyMultiline(top(n), u"+OK 100 octets"_s, headerOf(subject));
            s.server.quit();
        }

        QVERIFY2(s.open(), qPrintable(s.log));
        if (!late) {
            QVERIFY2(s.log.contains(u"***Quillbox: The server sent a reply that no command asked for, so the headers "
                                    "may stand under the wrong messages; they are listed again, one command at a time"_s),
                     qPrintable(s.log));
            QCOMPARE(s.server.connectionCount(), 2);
            QCOMPARE(s.entries(), 3);
            QCOMPARE(s.entry(2).Subject(), u" Second"_s);
            QCOMPARE(s.entry(3).Subject(), u" Third"_s);
            s.disconnect();
            QVERIFY(s.server.scriptFinished());
            return;
        }
        QVERIFY(s.mark({2}));
        s.server.release();
        QTRY_COMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY2(s.log.endsWith(u"***Quillbox: The server sent a reply that no command asked for, so the list may show "
                                "headers under the wrong messages; the connection was closed without QUIT, and nothing "
                                "was deleted. Connect again to list the mailbox one command at a time"_s),
                 qPrintable(s.log));
        QVERIFY(!s.entry(2).Deleted);
        QCOMPARE(s.questions.told.size(), 1);
        QVERIFY(s.questions.told.first().contains(u"2 (Second)"_s));
        QVERIFY(!s.server.receivedLines().contains(u"QUIT"_s));
        QCOMPARE(s.server.connectionCount(), 1);   // no marks carried out

        // The next Connect lists one command at a time.
        s.server.greeting(u"+OK POP3 server ready"_s, {u"PIPELINING"_s}).login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 1 100"_s).replyMultiline(top(1), u"+OK 100 octets"_s, headerOf(u"Only"_s)).quit();
        QVERIFY2(s.open(), qPrintable(s.log));
        s.disconnect();
        QVERIFY(s.server.scriptFinished());
    }

    void refusedHeaderIsListedAndTheFetchGoesOn()
    {
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 2 100"_s)
            .reply(top(1), u"-ERR no such message"_s)
            // A reply ends at its closing line, even one that arrives in pieces.
            .expect(top(2)).send("+OK 7 octets\r\nSubject: Two\r\n\r\n.").send("\r\n", 100)
            .quit();
        QVERIFY2(s.open(), qPrintable(s.log + s.server.receivedLines().join(u'|') + s.server.errors().join(u'|')));
        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, top(1), top(2)}));
        QCOMPARE(s.listed, (QList<qint32>{1, 2}));
        QCOMPARE(s.mailbox.table().headerRefusalOf(1), u"-ERR no such message"_s);
        QVERIFY(s.entry(1).Subject().isEmpty());
        QVERIFY(s.mailbox.table().fieldsAsSentOf(1).isEmpty());
        QCOMPARE(s.entry(2).Subject(), u" Two"_s);
        QCOMPARE(s.entry(2).Bytes, 7);
        QVERIFY(s.mailbox.table().headerRefusalOf(2).isEmpty());
        QVERIFY(s.log.endsWith(u"-ERR no such message\r\n"_s));
        s.disconnect();
        QVERIFY(s.server.scriptFinished());
    }

    void refusedDeleteOrResetDisconnectsFirst_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::newRow("delete") << false << "DELE 1" << "***Quillbox: DELE failure!";
        QTest::newRow("reset") << true << "RSET" << "***Quillbox: RSET failure!";
    }

    void refusedDeleteOrResetDisconnectsFirst()
    {
        QFETCH(bool, reset);
        QFETCH(QString, command);
        QFETCH(QString, failure);
        MailboxSession s;
        threeMessages(s.server);
        s.server.reply(command, u"-ERR not now"_s).quit(u"+OK Bye"_s);
        QVERIFY2(s.open(), qPrintable(s.log));
        QVERIFY(!(reset ? s.reset() : s.mark({1})));
        QCOMPARE(s.server.receivedLines().mid(7), (QStringList{command, u"QUIT"_s}));
        QVERIFY(s.server.scriptFinished());
        QVERIFY2(s.log.endsWith(u"-ERR not now\r\n+OK Bye\r\n"_s + failure), qPrintable(s.log));
        QVERIFY(!s.entry(1).Deleted);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
    }

    // Disconnect while a header is awaited takes effect once its reply is in; a step started
    // meanwhile is refused and sends nothing.
    void disconnectDuringHeaderFetchStopsAfterTheReplyInFlight()
    {
        MailboxSession s;
        s.server.greeting().login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 3 300"_s)
            .replyMultiline(top(1), u"+OK 10"_s, header(u"a"_s, u"One"_s, u"d"_s))
            .expect(top(2)).hold()
            .send(ScriptedPop3Server::multiline(u"+OK 10"_s, header(u"b"_s, u"Two"_s, u"d"_s)))
            .quit();
        bool held = false;
        bool deleteTaken = true;
        bool resetTaken = true;
        bool connectTaken = true;
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            held = true;
            s.mailbox.disconnectFromServer();   // remembered while the reply is awaited
            // Message 1 is listed: only the step under way stands in the way of these.
            deleteTaken = s.mailbox.markForDeletion({1}) != nullptr;
            resetTaken = s.mailbox.resetMarks() != nullptr;
            connectTaken = s.mailbox.open(s.account) != nullptr;
            s.server.release();
        });
        QVERIFY(!s.open());
        QVERIFY(held);
        QCOMPARE(s.server.receivedLines(), (loggedIn + QStringList{u"STAT"_s, top(1), top(2), u"QUIT"_s}));
        QVERIFY(s.server.scriptFinished());
        QVERIFY(!deleteTaken);
        QVERIFY(!resetTaken);
        QVERIFY(!connectTaken);
        QCOMPARE(s.server.connectionCount(), 1);
        QCOMPARE(s.listed, QList<qint32>{1});
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
    }

    // The server takes the QUIT after a refusal and then neither answers nor closes: the wait runs
    // out of time, and the person decides. No leaves everything as it was, until Disconnect.
    void quitBrokenAfterARefusalAsksWhetherToCloseAnyway_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void quitBrokenAfterARefusalAsksWhetherToCloseAnyway()
    {
        QFETCH(bool, closeAnyway);
        MailboxSession s;
        s.mailbox.setReplyTimeout(300);
        s.server.conversation(u"S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT"_s).hold();
        s.questions.closeAnywayAnswer = closeAnyway;
        QVERIFY(!s.open());
        const QStringList sent{u"CAPA"_s, u"USER ann"_s, u"QUIT"_s};
        QCOMPARE(s.server.receivedLines(), sent);
        QVERIFY(s.server.isHolding());
        QCOMPARE(s.questions.asked, QStringList{u"closeAnyway QUIT failure!: Attempt to close connection anyway?"_s});
        QVERIFY2(s.log.startsWith(u"+OK hi\r\n-ERR who?\r\nQuillbox: Login failure!***Quillbox: TCP/IP Error 10060: "_s),
                 qPrintable(s.log));
        if (closeAnyway) {
            QCOMPARE(s.state(), Mailbox::State::Disconnected);
            return;
        }
        QCOMPARE(s.state(), Mailbox::State::LoggingIn);
        QVERIFY(!s.mailbox.canConnect());
        s.disconnect();
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QCOMPARE(s.server.receivedLines(), sent);
        QCOMPARE(s.questions.asked.size(), 1);
    }

    // The same mailbox listed with and without pipelining: the same table and the same log, with a
    // refused header, and a Disconnect while the third header is awaited. With pipelining the
    // headers asked for beyond it are answered too, and dropped in silence: a refusal, and a
    // header too large to keep.
    void pipelinedAndSequentialListingsAgree_data()
    {
        QTest::addColumn<bool>("pipelining");
        QTest::newRow("one command at a time") << false;
        QTest::newRow("pipelined") << true;
    }

    void pipelinedAndSequentialListingsAgree()
    {
        QFETCH(bool, pipelining);
        MailboxSession s;
        QStringList capabilities{u"TOP"_s, u"UIDL"_s};
        if (pipelining)
            capabilities << u"PIPELINING"_s;
        const auto headerOf = [](const QString &subject) {
            return header(u"Ann <ann@example.org>"_s, subject, u"Mon, 7 Dec 2026 10:00:00 +0000"_s);
        };
        s.server.greeting(u"+OK POP3 server ready"_s, capabilities)
            .login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 5 5000"_s);
        s.server.replyMultiline(top(1), u"+OK 1001 octets"_s, headerOf(u"First"_s))
            .reply(top(2), u"-ERR no such message"_s)
            .expect(top(3)).hold()
            .send(ScriptedPop3Server::multiline(u"+OK 1003 octets"_s, headerOf(u"Third"_s)));
        // Pipelined, the unique ids go out with the last header.
        if (pipelining)
            s.server.reply(top(4), u"-ERR message 4 is gone"_s)
                .replyMultiline(top(5), u"+OK 6000000 octets"_s,
                                headerOf(u"Fifth"_s) + QStringList(1300, QString(4000, u'y')))
                .replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 a1"_s, u"2 a2"_s, u"3 a3"_s, u"4 a4"_s, u"5 a5"_s});
        s.server.quit();
        const WhenReady disconnect(
            [&] { return s.server.isHolding() && s.entries() == 2 && s.mailbox.isWaiting(); },
            [&] {
                s.mailbox.disconnectFromServer();
                s.server.release();
            });

        QVERIFY(!s.open());
        QVERIFY(disconnect.done());
        // Pipelined, every header was asked for before the third came in.
        QCOMPARE(s.server.receivedLines().contains(top(5)), pipelining);
        QCOMPARE(s.listed, (QList<qint32>{1, 2}));
        QCOMPARE(s.entry(1).Subject(), u" First"_s);
        QCOMPARE(s.entry(1).Bytes, 1001);
        QCOMPARE(s.mailbox.table().headerRefusalOf(2), u"-ERR no such message"_s);
        QCOMPARE(s.log, u"+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 5 5000\r\n"
                        "-ERR no such message\r\n+OK Bye\r\n"_s);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        QCOMPARE(s.server.receivedLines().last(), u"QUIT"_s);
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.server.scriptFinished());
    }

    // A server that breaks the rules costs bounded memory and time: what is kept of a reply is
    // capped, a wait ends, one line says why, and the mailbox can connect again afterwards.
    void hostileServers_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("stillConnected");
        const QString cut = u"***Quillbox: The reply to TOP 1 1 is longer than 4 MB; only its beginning is kept"_s;
        QTest::newRow("status line without end")
            << Hostile::EndlessStatusLine
            << QStringList{u"***Quillbox: The server sent a line longer than 64 KB; the connection was closed"_s}
            << 0 << false;
        QTest::newRow("header that never ends, sent fast")
            << Hostile::EndlessHeaderFast
            << QStringList{u"***Quillbox: The reply to TOP 1 1 does not end; the connection was closed"_s}
            << 0 << false;
        QTest::newRow("header that never ends, a byte at a time")
            << Hostile::EndlessHeaderTrickled
            << QStringList{u"***Quillbox: TCP/IP Error 10060: The server's reply was not complete within "_s}
            << 0 << false;
        QTest::newRow("oversized header") << Hostile::OversizedHeader << QStringList{cut} << 1 << true;
        QTest::newRow("oversized field") << Hostile::OversizedField << QStringList{cut} << 1 << true;
        QTest::newRow("+OKAY greeting")
            << Hostile::OkayGreeting << QStringList{u"+OKAY\r\nQuillbox: Login failure!+OK Bye\r\n"_s}
            << 0 << false;
        QTest::newRow("+OKAY header reply")
            << Hostile::OkayHeaderReply
            << QStringList{u"***Quillbox: The reply to TOP 1 1 is not a POP3 reply: +OKAY 100 octets"_s}
            << 0 << false;
        QTest::newRow("closed in the middle of a body")
            << Hostile::ClosedInBody
            << QStringList{u"***Quillbox: TCP/IP Error 10054: The server closed the connection before its reply was complete"_s}
            << 1 << false;
        QTest::newRow("body larger than announced")
            << Hostile::BodyLargerThanAnnounced
            << QStringList{u"***Quillbox: The reply to RETR 1 is larger than 1048596 bytes; the connection was closed"_s}
            << 1 << false;
        QTest::newRow("150 subjects of 4 MB each") << Hostile::HugeSubjects << QStringList() << hugeSubjectMessages << true;
    }

    void hostileServers()
    {
        QFETCH(Hostile, kind);
        QFETCH(QStringList, logged);
        QFETCH(int, listed);
        QFETCH(bool, stillConnected);
        MailboxSession s;
        // Short enough that a byte every 20 ms soon runs past the deadline, long enough that the
        // data never seems to stop.
        s.mailbox.setReplyTimeout(1000);
        playHostile(kind, s.server);

        const bool opened = s.open();
        if (failsInBody(kind)) {
            QVERIFY2(opened, qPrintable(s.log));
            QVERIFY(!s.retrieve(1));
            QCOMPARE(s.server.receivedLines().last(), u"RETR 1"_s);
        }
        for (const QString &line : logged)
            QVERIFY2(s.log.count(line) == 1, qPrintable(s.log.left(2000)));
        QCOMPARE(s.log.count(u"***"_s), logged.join(QString()).count(u"***"_s));
        QCOMPARE(s.entries(), listed);
        QCOMPARE(s.state() == Mailbox::State::Ready, stillConnected);
        // What is kept of a header is no larger than the cap, and a failed body is not kept at all.
        for (qint32 n = 0; n <= s.entries(); ++n) {
            const MessageEntry &entry = s.entry(n);
            QVERIFY(entry.From().size() + entry.Subject().size() + entry.Date().size() <= Pop3Session::MultilineCap);
            QVERIFY(!s.mailbox.table().isRetrieved(n));
            QVERIFY(s.mailbox.table().retrieved(n).Body.isEmpty());
        }
        if (kind == Hostile::OversizedHeader)
            QCOMPARE(s.entry(1).Subject(), u" Big header"_s);
        if (kind == Hostile::OversizedField)
            QVERIFY(s.entry(1).Subject().startsWith(u" zzzz"_s));
        // Of a subject of any length, each entry keeps a bounded beginning, and says it is cut.
        if (kind == Hostile::HugeSubjects) {
            for (qint32 n = 1; n <= hugeSubjectMessages; ++n) {
                const MessageEntry &entry = s.entry(n);
                QVERIFY2(entry.Subject().startsWith(u" %1 zzzz"_s.arg(n)), qPrintable(entry.Subject().left(20)));
                QVERIFY2(entry.Subject().size() <= HeaderField::keptLimit, qPrintable(QString::number(entry.Subject().size())));
                QVERIFY(entry.FieldsCut);
                QCOMPARE(entry.From(), u" a@example.org"_s);
                for (const QString &asSent : s.mailbox.table().fieldsAsSentOf(n))
                    QVERIFY(asSent.size() <= u"Subject:"_s.size() + HeaderField::keptLimit);
            }
        }

        if (stillConnected)
            s.disconnect();
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QCOMPARE(s.server.connectionCount(), 1);

        // A new connection talks to the server as if nothing had happened.
        s.server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"+OK 0 0"_s).quit();
        s.mailbox.clearMessages();
        s.log.clear();
        QVERIFY(!s.open());
        QCOMPARE(s.server.connectionCount(), 2);
        QCOMPARE(s.log, u"+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 0 0\r\n+OK Bye\r\n"_s);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(s.server.scriptFinished());
    }

    // Before a password goes out in the clear to a peer that is not this machine, the person is
    // asked once; a Yes is remembered for the server, a No ends the connection and asks again.
    void clearPasswordIsAskedFor_data()
    {
        QTest::addColumn<bool>("stlsRefused");
        QTest::addColumn<bool>("answer");
        QTest::newRow("no encryption offered, No") << false << false;
        QTest::newRow("no encryption offered, Yes") << false << true;
        QTest::newRow("STLS offered and refused, No") << true << false;
    }

    void clearPasswordIsAskedFor()
    {
        QFETCH(bool, stlsRefused);
        QFETCH(bool, answer);
        MailboxSession s;
        s.mailbox.setLocalPeerPolicy([](const QHostAddress &) { return false; });
        s.questions.sendUnencryptedAnswer = answer;
        QStringList sent{u"CAPA"_s};
        if (stlsRefused)
            sent << u"STLS"_s;
        if (answer)
            sent << u"USER ann"_s << u"PASS pw"_s << u"STAT"_s;
        sent << u"QUIT"_s;

        for (int round = 1; round <= 2; ++round) {
            s.server.greeting(u"+OK POP3 server ready"_s,
                              stlsRefused ? QStringList{u"STLS"_s, u"USER"_s} : QStringList{u"USER"_s});
            if (stlsRefused)
                s.server.reply(u"STLS"_s, u"-ERR not now"_s);
            if (answer)
                s.server.login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"+OK 0 0"_s);
            s.server.quit();
            const qsizetype before = s.server.receivedLines().size();
            s.log.clear();

            QVERIFY(!s.open());
            QCOMPARE(s.server.receivedLines().mid(before), sent);
            QVERIFY(s.server.scriptFinished());
            QCOMPARE(s.state(), Mailbox::State::Disconnected);
            // A No asks again on the next connection; a Yes is not asked again.
            QCOMPARE(s.questions.asked.size(), answer ? 1 : round);
            QCOMPARE(s.questions.asked.value(0), u"sendPasswordUnencrypted "_s + s.serverKey());
            QVERIFY(s.questions.told.isEmpty());
            if (!answer)
                QVERIFY2(s.log.endsWith(u"***Quillbox: The password was not sent: %1 offers no encryption+OK Bye\r\n"_s
                                            .arg(s.serverKey())),
                         qPrintable(s.log));
            // The answer is in the settings file, not only in memory.
            QCOMPARE(SettingsStore(s.store.fileName()).GetSetting(u"PlainPassword"_s, s.serverKey(), QString()),
                     answer ? u"allowed"_s : QString());
        }
    }

    // The server goes instead of answering STLS: nothing more is sent, and nobody is asked about
    // a password for a connection that is gone.
    void serverGoneInsteadOfAnsweringStls()
    {
        MailboxSession s;
        s.questions.sendUnencryptedAnswer = true;
        s.server.greeting(u"+OK POP3 server ready"_s, {u"STLS"_s, u"USER"_s}).expect(u"STLS"_s).closeConnection();
        QVERIFY(!s.open());
        QCOMPARE(s.server.receivedLines(), (QStringList{u"CAPA"_s, u"STLS"_s}));
        QVERIFY(s.server.scriptFinished());
        QVERIFY2(s.log.contains(u"***Quillbox: TCP/IP Error 10054: "_s), qPrintable(s.log));
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QCOMPARE(SettingsStore(s.store.fileName()).GetSetting(u"PlainPassword"_s, s.serverKey(), QString()), QString());
        QCOMPARE(s.questions.asked, QStringList());
    }

    // Two mailboxes on the one thread, one of them against a server that falls silent: the other
    // lists a thousand headers, pipelined, to the end meanwhile, and a Disconnect on either leaves
    // the other alone.
    void twoMailboxesSideBySide_data()
    {
        QTest::addColumn<Silence>("silence");
        QTest::addColumn<Stopped>("stopped");
        QTest::newRow("no greeting; the silent one stopped after the other's listing")
            << Silence::NoGreeting << Stopped::SilentAfterTheListing;
        QTest::newRow("silent mid-listing; the silent one stopped during the other's listing")
            << Silence::MidListing << Stopped::SilentDuringTheListing;
        QTest::newRow("no greeting; the busy one stopped during its listing")
            << Silence::NoGreeting << Stopped::BusyDuringItsListing;
        QTest::newRow("silent mid-listing; the busy one stopped during its listing")
            << Silence::MidListing << Stopped::BusyDuringItsListing;
    }

    void twoMailboxesSideBySide()
    {
        QFETCH(Silence, silence);
        QFETCH(Stopped, stopped);
        constexpr int headers = 1000;
        MailboxSession busy;
        MailboxSession silent;
        // Only a Disconnect ends the silent one's wait, never its time limit.
        silent.mailbox.setReplyTimeout(60000);

        busy.server.greeting(u"+OK POP3 server ready"_s, {u"TOP"_s, u"PIPELINING"_s}).login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK %1 %2"_s.arg(headers).arg(headers * 100));
        for (int n = 1; n <= headers; ++n)
            busy.server.replyMultiline(top(n), u"+OK 100 octets"_s,
                                       header(u"a@example.org"_s, u"Message %1"_s.arg(n), u"d"_s));
        busy.server.quit();
        if (silence == Silence::NoGreeting) {
            silent.server.hold();
            threeMessages(silent.server);
        } else {
            silent.server.greeting().login(u"ann"_s, u"pw"_s).reply(u"STAT"_s, u"+OK 3 300"_s)
                .replyMultiline(top(1), u"+OK 100 octets"_s, header(u"a@example.org"_s, u"First"_s, u"d"_s))
                .expect(top(2)).hold()
                .send(ScriptedPop3Server::multiline(u"+OK 100 octets"_s, header(u"b@example.org"_s, u"Second"_s, u"d"_s)))
                .replyMultiline(top(3), u"+OK 100 octets"_s, header(u"c@example.org"_s, u"Third"_s, u"d"_s));
        }
        silent.server.quit();

        std::optional<Mailbox::Opened> silentOpened;
        connect(&silent.mailbox, &Mailbox::opened, this, [&](Mailbox::Opened how) { silentOpened = how; });
        QVERIFY(silent.mailbox.open(silent.account));
        QVERIFY(QTest::qWaitFor([&] {
            return silent.server.isClientConnected() && silent.server.isHolding() && silent.mailbox.isWaiting();
        }, 5000));
        QCOMPARE(silent.server.connectionCount(), 1);
        const Mailbox::State silentWaitsIn =
            silence == Silence::NoGreeting ? Mailbox::State::Connecting : Mailbox::State::Listing;
        QCOMPARE(silent.state(), silentWaitsIn);

        // Halfway through the busy one's listing, a Disconnect.
        connect(&busy.mailbox, &Mailbox::entryListed, this, [&](qint32 n) {
            if (n != headers / 2)
                return;
            if (stopped == Stopped::SilentDuringTheListing)
                silent.mailbox.disconnectFromServer();
            else if (stopped == Stopped::BusyDuringItsListing)
                busy.mailbox.disconnectFromServer();
        });
        bool silentWaitedThroughout = false;
        connect(&busy.mailbox, &Mailbox::opened, this, [&] {
            silentWaitedThroughout = silent.mailbox.isWaiting() && silent.server.isClientConnected() && !silentOpened;
        });
        const bool listed = busy.open();
        QCOMPARE(busy.server.connectionCount(), 1);
        QCOMPARE(silent.server.connectionCount(), 1);

        if (stopped == Stopped::BusyDuringItsListing) {
            QVERIFY2(!listed, qPrintable(busy.log));
            QCOMPARE(busy.opened, Mailbox::Opened::Stopped);
            QVERIFY(busy.entries() >= headers / 2 && busy.entries() < headers);
            QCOMPARE(busy.state(), Mailbox::State::Disconnected);
            QVERIFY2(busy.log.endsWith(u"+OK Bye\r\n"_s), qPrintable(busy.log.right(200)));
            QTRY_VERIFY_WITH_TIMEOUT(busy.server.scriptFinished(), 5000);
            // The silent one waits on, untouched, and lists once its server answers.
            QVERIFY(silentWaitedThroughout);
            QVERIFY(silent.mailbox.isWaiting());
            QCOMPARE(silent.state(), silentWaitsIn);
            silent.server.release();
            QTRY_VERIFY_WITH_TIMEOUT(silentOpened.has_value(), 5000);
            QCOMPARE(*silentOpened, Mailbox::Opened::Listed);
            QCOMPARE(silent.entries(), 3);
            QCOMPARE(silent.entry(3).Subject(), u" Third"_s);
            QCOMPARE(silent.state(), Mailbox::State::Ready);
            silent.disconnect();
            QVERIFY(silent.server.scriptFinished());
            QVERIFY2(silent.server.errors().isEmpty(), qPrintable(silent.server.errors().join(u'\n')));
            return;
        }

        // The busy one listed every header while the silent one waited.
        QVERIFY2(listed, qPrintable(busy.log));
        QCOMPARE(busy.entries(), headers);
        QCOMPARE(busy.listed.size(), headers);
        QCOMPARE(busy.entry(headers).Subject(), u" Message %1"_s.arg(headers));
        QCOMPARE(busy.state(), Mailbox::State::Ready);
        if (stopped == Stopped::SilentAfterTheListing) {
            QVERIFY(silentWaitedThroughout);
            QCOMPARE(silent.state(), silentWaitsIn);
            silent.mailbox.disconnectFromServer();
        }
        // The silent one's Stop: after the short grace its connection is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(silentOpened.has_value(), 5000);
        QCOMPARE(*silentOpened, Mailbox::Opened::Stopped);
        QCOMPARE(silent.state(), Mailbox::State::Disconnected);
        QVERIFY2(silent.log.endsWith(u"***Quillbox: Stopped: the connection was closed without waiting for the server"_s),
                 qPrintable(silent.log));
        QTRY_VERIFY_WITH_TIMEOUT(!silent.server.isClientConnected(), 2000);
        // The busy one is as its listing left it: connected, ready, and its log its own.
        QCOMPARE(busy.state(), Mailbox::State::Ready);
        QVERIFY(busy.mailbox.isConnected());
        QVERIFY(busy.mailbox.isReady());
        QVERIFY2(!busy.log.contains(u"***"_s), qPrintable(busy.log.right(200)));
        busy.disconnect();
        QVERIFY(busy.log.endsWith(u"+OK Bye\r\n"_s));
        QVERIFY(busy.server.scriptFinished());
        QVERIFY2(busy.server.errors().isEmpty(), qPrintable(busy.server.errors().join(u'\n')));
    }

    // Disconnect while a reply is awaited ends the connection at once: with QUIT when the reply
    // comes within the short grace, else by dropping it. The mailbox is then as after any
    // disconnection.
    void disconnectDuringAWait_data()
    {
        QTest::addColumn<Wait>("wait");
        QTest::addColumn<bool>("replyWithinGrace");
        QTest::newRow("silent greeting") << Wait::Greeting << false;
        QTest::newRow("greeting within the grace") << Wait::Greeting << true;
        QTest::newRow("silent CAPA") << Wait::Capabilities << false;
        QTest::newRow("CAPA within the grace") << Wait::Capabilities << true;
        QTest::newRow("silent header") << Wait::Listing << false;
        QTest::newRow("header within the grace") << Wait::Listing << true;
        QTest::newRow("big body that stalls") << Wait::Body << false;
        QTest::newRow("big body that ends within the grace") << Wait::Body << true;
    }

    void disconnectDuringAWait()
    {
        QFETCH(Wait, wait);
        QFETCH(bool, replyWithinGrace);
        MailboxSession s;
        QStringList sent;
        const QByteArray bodyStart = "+OK 3000000 octets\r\n" + QByteArray(1024 * 1024, 'a');
        const QByteArray bodyEnd = QByteArray(1024 * 1024, 'a') + "\r\n.\r\n";
        switch (wait) {
        case Wait::Greeting:
            s.server.hold().sendLine(u"+OK POP3 server ready"_s);
            break;
        case Wait::Capabilities:
            s.server.sendLine(u"+OK POP3 server ready"_s).expect(u"CAPA"_s).hold().sendLine(u"-ERR"_s);
            sent << u"CAPA"_s;
            break;
        case Wait::Listing:
            s.server.greeting().login(u"ann"_s, u"pw"_s)
                .reply(u"STAT"_s, u"+OK 2 200"_s)
                .expect(top(1)).hold()
                .send(ScriptedPop3Server::multiline(u"+OK 100 octets"_s, {u"Subject: x"_s}));
            sent << loggedIn << u"STAT"_s << top(1);
            break;
        case Wait::Body:
            oneMessageListed(s.server);
            s.server.expect(u"RETR 1"_s).send(bodyStart).hold().send(bodyEnd);
            sent << loggedIn << u"STAT"_s << top(1) << u"RETR 1"_s;
            break;
        }
        s.server.quit();
        if (replyWithinGrace)
            sent << u"QUIT"_s;
        bool bodyArriving = false;
        QObject::connect(&s.mailbox, &Mailbox::bodyProgress, &s.server,
                         [&](qint32, qint64 received) { bodyArriving = bodyArriving || received > 0; });
        const WhenReady disconnect(
            [&] {
                return s.server.isHolding() && s.server.isClientConnected() && s.mailbox.isWaiting()
                    && (wait != Wait::Body || bodyArriving);
            },
            [&] {
                s.mailbox.disconnectFromServer();
                if (replyWithinGrace)
                    s.server.release();
            });

        const bool opened = s.open();
        if (wait == Wait::Body) {
            QVERIFY2(opened, qPrintable(s.log));
            QCOMPARE(s.retrieve(1), replyWithinGrace);
        }
        QVERIFY(disconnect.done());
        // A Stop before the listing is no failure: the window leaves the page in front alone.
        QCOMPARE(s.opened, wait == Wait::Body ? Mailbox::Opened::Listed : Mailbox::Opened::Stopped);
        QCOMPARE(s.server.receivedLines(), sent);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY(!s.mailbox.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        if (replyWithinGrace) {
            QVERIFY2(s.log.endsWith(u"+OK Bye\r\n"_s), qPrintable(s.log));
            QVERIFY(s.server.scriptFinished());
        } else {
            QVERIFY2(s.log.endsWith(u"***Quillbox: Stopped: the connection was closed without waiting for the server"_s),
                     qPrintable(s.log));
        }
        // A body is kept only when it came in whole.
        if (wait == Wait::Body) {
            QCOMPARE(s.mailbox.table().isRetrieved(1), replyWithinGrace);
            QCOMPARE(s.mailbox.table().retrieved(1).Body.size(), replyWithinGrace ? bodyStart.size() + bodyEnd.size() : 0);
        }
    }

    // Marks the server never took, because the connection ended before its QUIT, are carried out
    // on a new connection: each message found again by its unique id, never by its number alone.
    void marksSurviveAStop_data()
    {
        QTest::addColumn<Afterwards>("afterwards");
        QTest::addColumn<bool>("pipelining");
        QTest::addColumn<Closing>("closing");
        QTest::newRow("carried out, pipelined") << Afterwards::SameMailbox << true << Closing::No;
        QTest::newRow("carried out, one command at a time") << Afterwards::SameMailbox << false << Closing::No;
        QTest::newRow("carried out as the window closes") << Afterwards::SameMailbox << true << Closing::InsteadOfDisconnect;
        QTest::newRow("the window closes while they are carried out")
            << Afterwards::SameMailbox << true << Closing::WhileCarriedOut;
        QTest::newRow("another client moved the numbers") << Afterwards::NumbersMoved << true << Closing::No;
        QTest::newRow("no unique ids: nothing deleted, and told") << Afterwards::NoUniqueIds << false << Closing::No;
        QTest::newRow("another message has a marked one's id now: that mark not carried out, and told")
            << Afterwards::IdRepeatedNow << true << Closing::No;
        QTest::newRow("ids with a blank: that mark not carried out, and told")
            << Afterwards::IdsWithBlanks << false << Closing::No;
        QTest::newRow("the link goes after the first of three deletions, pipelined: every mark told")
            << Afterwards::LinkDroppedAfterFirstDelete << true << Closing::No;
        QTest::newRow("the link goes after the first of three deletions, one at a time: every mark told")
            << Afterwards::LinkDroppedAfterFirstDelete << false << Closing::No;
    }

    void marksSurviveAStop()
    {
        QFETCH(Afterwards, afterwards);
        QFETCH(bool, pipelining);
        QFETCH(Closing, closing);
        MailboxSession s;
        QStringList capabilities{u"TOP"_s};
        if (afterwards != Afterwards::NoUniqueIds)
            capabilities << u"UIDL"_s;
        if (pipelining)
            capabilities << u"PIPELINING"_s;
        const QList<qint32> marked = afterwards == Afterwards::LinkDroppedAfterFirstDelete ? QList<qint32>{1, 2, 3}
                                                                                           : QList<qint32>{1, 3};
        const QStringList ids = afterwards == Afterwards::IdsWithBlanks
            ? QStringList{u"1 shared a"_s, u"2 shared b"_s, u"3 id-c"_s}
            : QStringList{u"1 id-a"_s, u"2 id-b"_s, u"3 id-c"_s};
        s.server.greeting(u"+OK POP3 server ready"_s, capabilities).login(u"ann"_s, u"pw"_s)
            .reply(u"STAT"_s, u"+OK 3 3000"_s);
        for (const auto &[n, subject] : {std::pair{1, u"First"_s}, std::pair{2, u"Second"_s}, std::pair{3, u"Third"_s}})
            s.server.replyMultiline(top(n), u"+OK 100%1 octets"_s.arg(n), header(u"a@example.org"_s, subject, u"d"_s));
        if (afterwards != Afterwards::NoUniqueIds)
            s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, ids);
        for (const qint32 n : marked)
            s.server.reply(u"DELE %1"_s.arg(n), u"+OK"_s);
        // A body that never comes: the Stop drops the connection without a QUIT.
        s.server.expect(u"RETR 2"_s).hold();
        if (afterwards != Afterwards::NoUniqueIds) {
            s.server.greeting(u"+OK POP3 server ready"_s, capabilities).login(u"ann"_s, u"pw"_s);
            switch (afterwards) {
            case Afterwards::SameMailbox:
                if (closing == Closing::WhileCarriedOut)
                    s.server.expect(u"UIDL"_s).hold().send(ScriptedPop3Server::multiline(u"+OK"_s, ids));
                else
                    s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, ids);
                s.server.reply(u"DELE 1"_s, u"+OK"_s).reply(u"DELE 3"_s, u"+OK"_s);
                break;
            case Afterwards::NumbersMoved:
                // Message 1 was deleted by another client: what was message 3 is message 2 now.
                s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 id-b"_s, u"2 id-c"_s}).reply(u"DELE 2"_s, u"+OK"_s);
                break;
            case Afterwards::IdRepeatedNow:
                s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, ids + QStringList{u"4 id-a"_s}).reply(u"DELE 3"_s, u"+OK"_s);
                break;
            case Afterwards::IdsWithBlanks:
                s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, ids).reply(u"DELE 3"_s, u"+OK"_s);
                break;
            case Afterwards::LinkDroppedAfterFirstDelete:
                // Pipelined, the three come before any reply; one at a time, the second waits for
                // the first's.
                s.server.replyMultiline(u"UIDL"_s, u"+OK"_s, ids);
                if (pipelining)
                    s.server.expect(u"DELE 1"_s).expect(u"DELE 2"_s).expect(u"DELE 3"_s).sendLine(u"+OK"_s);
                else
                    s.server.reply(u"DELE 1"_s, u"+OK"_s).expect(u"DELE 2"_s);
                s.server.closeConnection();
                break;
            case Afterwards::NoUniqueIds:
                break;
            }
            if (afterwards != Afterwards::LinkDroppedAfterFirstDelete)
                s.server.quit(u"+OK Logging out, messages deleted."_s);
        }

        QVERIFY2(s.open(), qPrintable(s.log));
        QVERIFY(s.mark(marked));
        for (const qint32 n : marked)
            QVERIFY(s.entry(n).Deleted);
        const WhenReady stop([&] { return s.server.isHolding() && s.mailbox.isWaiting(); }, [&] {
            if (closing == Closing::InsteadOfDisconnect)
                s.mailbox.close();
            else
                s.mailbox.disconnectFromServer();
        });
        // Closing while the second connection waits for its ids: the marks are still carried out.
        const WhenReady closeMeanwhile(
            [&] { return closing == Closing::WhileCarriedOut && s.server.connectionCount() == 2 && s.server.isHolding(); },
            [&] {
                s.mailbox.close();
                s.server.release();
            });
        // The first connection is gone: the script goes on with the second.
        const WhenReady dropped([&] { return stop.done() && (!s.server.isClientConnected() || s.server.connectionCount() > 1); },
                                [&] { s.server.release(); });
        int closed = 0;
        bool finishedWhenClosed = false;
        connect(&s.mailbox, &Mailbox::closed, this, [&] {
            ++closed;
            finishedWhenClosed = s.server.scriptFinished();
        });
        QVERIFY(!s.retrieve(2));
        QVERIFY(stop.done());
        QVERIFY(s.log.contains(u"***Quillbox: Stopped: the connection was closed without waiting for the server"_s));
        if (closing == Closing::InsteadOfDisconnect) {
            QTRY_COMPARE_WITH_TIMEOUT(closed, 1, 10000);
            QVERIFY2(finishedWhenClosed, "closing carries the marks out before it is done");
        }
        QTRY_VERIFY2_WITH_TIMEOUT(dropped.done() && s.server.scriptFinished() && !s.mailbox.isBusy(),
                                  qPrintable(s.log + u"\n"_s + s.server.receivedLines().join(u'|') + u"\n"_s + s.server.errors().join(u'|')), 10000);
        QCOMPARE(s.state(), Mailbox::State::Disconnected);
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QCOMPARE(closeMeanwhile.done(), closing == Closing::WhileCarriedOut);

        switch (afterwards) {
        case Afterwards::SameMailbox:
            QCOMPARE(s.server.connectionCount(), 2);
            QVERIFY2(s.log.endsWith(u"+OK Logging out, messages deleted.\r\n"
                                    "***Quillbox: Deleted on a new connection: 1 (First), 3 (Third)"_s),
                     qPrintable(s.log));
            QVERIFY(s.questions.told.isEmpty());
            break;
        case Afterwards::NumbersMoved:
            QCOMPARE(s.server.receivedLines().mid(s.server.receivedLines().lastIndexOf(u"UIDL"_s)),
                     (QStringList{u"UIDL"_s, u"DELE 2"_s, u"QUIT"_s}));
            QVERIFY2(s.log.endsWith(u"***Quillbox: Deleted on a new connection: 3 (Third)"
                                    "***Quillbox: No longer on the server, so nothing was deleted in their place: 1 (First)"_s),
                     qPrintable(s.log));
            QVERIFY(s.questions.told.isEmpty());
            break;
        case Afterwards::NoUniqueIds:
            QCOMPARE(s.server.connectionCount(), 1);
            QCOMPARE(s.questions.told.size(), 1);
            QVERIFY2(s.questions.told.first().contains(u"NOT deleted"_s)
                         && s.questions.told.first().contains(u"1 (First), 3 (Third)"_s),
                     qPrintable(s.questions.told.first()));
            QVERIFY(s.log.endsWith(u"***Quillbox: "_s + s.questions.told.first()));
            break;
        case Afterwards::IdRepeatedNow:
        case Afterwards::IdsWithBlanks: {
            // Message 3 is found beyond doubt and deleted; for message 1 nothing is deleted, least
            // of all the message that shares its id or the part of it before the blank.
            QCOMPARE(s.server.connectionCount(), 2);
            QCOMPARE(s.server.receivedLines().mid(s.server.receivedLines().lastIndexOf(u"UIDL"_s)),
                     (QStringList{u"UIDL"_s, u"DELE 3"_s, u"QUIT"_s}));
            const QString why = afterwards == Afterwards::IdRepeatedNow
                ? u"the server gave the same unique id to more than one message, so they cannot be found again "
                  "for certain"_s
                : u"the server gave them unique ids that are not valid, so they cannot be found again for certain"_s;
            const QString told = u"These marked messages were NOT deleted (%1): 1 (First)"_s.arg(why);
            QCOMPARE(s.questions.told, QStringList{told});
            QVERIFY2(s.log.endsWith(u"+OK Logging out, messages deleted.\r\n"
                                    "***Quillbox: Deleted on a new connection: 3 (Third)***Quillbox: "_s + told),
                     qPrintable(s.log));
            break;
        }
        case Afterwards::LinkDroppedAfterFirstDelete: {
            // No QUIT was taken on either connection, so the server deleted none of them.
            QCOMPARE(s.server.connectionCount(), 2);
            const QStringList sentAfterIds = pipelining
                ? QStringList{u"UIDL"_s, u"DELE 1"_s, u"DELE 2"_s, u"DELE 3"_s}
                : QStringList{u"UIDL"_s, u"DELE 1"_s, u"DELE 2"_s};
            QCOMPARE(s.server.receivedLines().mid(s.server.receivedLines().lastIndexOf(u"UIDL"_s)), sentAfterIds);
            const QString told = u"These marked messages were NOT deleted (the connection was lost before the server "
                                 "took QUIT): 1 (First), 2 (Second), 3 (Third)"_s;
            QCOMPARE(s.questions.told, QStringList{told});
            QVERIFY2(s.log.endsWith(u"***Quillbox: "_s + told), qPrintable(s.log));
            QVERIFY(!s.log.contains(u"Deleted on a new connection"_s));
            break;
        }
        }
        // Every mark is accounted for after the Stop: deleted, gone, or not deleted and why.
        const QString afterStop = s.log.mid(s.log.indexOf(u"***Quillbox: Stopped"_s));
        const QStringList subjects{QString(), u"First"_s, u"Second"_s, u"Third"_s};
        for (const qint32 n : marked)
            QVERIFY2(afterStop.contains(u"%1 (%2)"_s.arg(n).arg(subjects[n])), qPrintable(afterStop));
    }
};

QTEST_GUILESS_MAIN(MailboxTest)
#include "tst_mailbox.moc"
