// A whole connection against a scripted server: log-in, count, headers, single-message operations
// and the end, with the status log, the message boxes and the buttons along the way.
#include "support/messageboxanswerer.h"
#include "support/scriptedpop3server.h"
#include "support/windowsession.h"

#include "stores/settingsstore.h"
#include "window/frmquillbox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
QStringList header(const QString &from, const QString &subject, const QString &date)
{
    return {QStringLiteral("From: ") + from, QStringLiteral("Subject: ") + subject,
            QStringLiteral("Date: ") + date, QString(), QStringLiteral("First line of the body")};
}

QString top(int n) { return QStringLiteral("TOP %1 1").arg(n); }

// A scripted server listening before the window is given its address.
struct ListeningServer {
    ScriptedPop3Server server;
    ListeningServer()
    {
        if (!server.listen())
            qFatal("the scripted server cannot listen");
    }
};

struct Session : ListeningServer, WindowSession {
    Session()
        : WindowSession(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("ann"),
                        QStringLiteral("pw"))
    {
        window->mailboxModel().session().setReplyTimeout(3000);
    }

    bool buttons(bool connect, bool dc, bool del, bool rset) const
    {
        return button("cmdConnect")->isEnabled() == connect && button("cmdDC")->isEnabled() == dc
            && button("cmdDelete")->isEnabled() == del && button("cmdRset")->isEnabled() == rset;
    }
};

// Calls `act` once, on the first turn of the event loop at which `ready` holds: while a click
// handler waits for the server, the test acts from inside that wait.
class WhenReady : public QObject
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act)
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this, ready = std::move(ready), act = std::move(act)] {
            if (!ready())
                return;
            timer.stop();
            act();
        });
        timer.start();
    }
    bool done() const { return !timer.isActive(); }

private:
    QTimer timer;
};

// Three messages whose TOP replies carry their sizes.
void threeMessages(ScriptedPop3Server &server)
{
    server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
        .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 3000"))
        .replyMultiline(top(1), QStringLiteral("+OK 1001 octets"),
                        header(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("First"),
                               QStringLiteral("Mon, 7 Dec 2026 10:00:00 +0000")))
        .replyMultiline(top(2), QStringLiteral("+OK 1002 octets"),
                        header(QStringLiteral("Bob <bob@example.org>"), QStringLiteral("Second"),
                               QStringLiteral("Tue, 8 Dec 2026 11:00:00 +0000")))
        .replyMultiline(top(3), QStringLiteral("+OK 1003 octets"),
                        header(QStringLiteral("Cy <cy@example.org>"), QStringLiteral("Third"),
                               QStringLiteral("Wed, 9 Dec 2026 12:00:00 +0000")));
}

// One message, listed, whose body is asked for next.
void oneMessageListed(ScriptedPop3Server &server)
{
    server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
        .reply(QStringLiteral("STAT"), QStringLiteral("+OK 1 5000"))
        .replyMultiline(top(1), QStringLiteral("+OK 5000 octets"),
                        header(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("Only"),
                               QStringLiteral("Mon, 7 Dec 2026 10:00:00 +0000")));
}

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
};

bool failsInBody(Hostile kind)
{
    return kind == Hostile::ClosedInBody || kind == Hostile::BodyLargerThanAnnounced;
}

void playHostile(Hostile kind, ScriptedPop3Server &server)
{
    // Bounds on what the server sends, far above what the window may take: only a window that
    // keeps on reading reaches them.
    constexpr qint64 fastLimit = 256LL * 1024 * 1024;
    const QByteArray filler = QByteArray("X-Filler: ").append(QByteArray(4000, 'y')).append("\r\n");
    const auto loggedIn = [&](const QString &stat) {
        server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), stat);
    };
    switch (kind) {
    case Hostile::EndlessStatusLine:
        server.sendEndlessly(QByteArray(64 * 1024, '+'), 0, fastLimit);
        return;
    case Hostile::EndlessHeaderFast:
        loggedIn(QStringLiteral("+OK 1 100"));
        server.expect(top(1)).send("+OK\r\n").sendEndlessly(filler.repeated(16), 0, fastLimit);
        return;
    case Hostile::EndlessHeaderTrickled:
        loggedIn(QStringLiteral("+OK 1 100"));
        server.expect(top(1)).send("+OK\r\nSubject: ").sendEndlessly("z", 20, 1000);
        return;
    case Hostile::OversizedHeader: {
        QStringList lines{QStringLiteral("Subject: Big header")};
        lines += QStringList(1300, QString::fromLatin1(filler.chopped(2)));
        lines << QString() << QStringLiteral("body");
        loggedIn(QStringLiteral("+OK 1 6000000"));
        server.replyMultiline(top(1), QStringLiteral("+OK 6000000 octets"), lines).quit();
        return;
    }
    case Hostile::OversizedField:
        loggedIn(QStringLiteral("+OK 1 6000000"));
        server.replyMultiline(top(1), QStringLiteral("+OK 6000000 octets"),
                              {QStringLiteral("Subject: ") + QString(5 * 1024 * 1024, u'z'), QString(),
                               QStringLiteral("body")})
            .quit();
        return;
    case Hostile::OkayGreeting:
        server.sendLine(QStringLiteral("+OKAY")).quit();
        return;
    case Hostile::OkayHeaderReply:
        loggedIn(QStringLiteral("+OK 1 100"));
        server.expect(top(1)).send("+OKAY 100 octets\r\nSubject: x\r\n.\r\n");
        return;
    case Hostile::ClosedInBody:
        oneMessageListed(server);
        server.expect(QStringLiteral("RETR 1")).send("+OK 5000 octets\r\n" + QByteArray(2000, 'b'))
            .closeConnection();
        return;
    case Hostile::BodyLargerThanAnnounced:
        oneMessageListed(server);
        server.expect(QStringLiteral("RETR 1")).send("+OK 10 octets\r\n")
            .sendEndlessly(filler.repeated(16), 0, fastLimit);
        return;
    }
}

// Where the window waits when the person presses Disconnect.
enum class Wait { Greeting, Capabilities, Listing, Body };
}

Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(Wait)

class ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void threeMessagesAreListedAndTheFirstSelected()
    {
        Session s;
        threeMessages(s.server);
        s.server.quit(QStringLiteral("+OK Bye"));
        s.click("cmdConnect");

        QCOMPARE(s.server.receivedLines(),
                 (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"),
                              QStringLiteral("STAT"), top(1), top(2), top(3)}));
        QCOMPARE(s.list()->count(), 3);
        QCOMPARE(s.list()->item(0)->text(), QStringLiteral(" First"));
        QCOMPARE(s.list()->item(2)->text(), QStringLiteral(" Third"));
        QCOMPARE(s.window->mailboxModel().messages().size(), 4);
        QCOMPARE(s.list()->currentRow(), 0);
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" Ann <ann@example.org>"));
        QCOMPARE(s.text("txtDate"), QStringLiteral(" Mon, 7 Dec 2026 10:00:00 +0000"));
        QCOMPARE(s.text("txtBytes"), QStringLiteral("1001"));
        QVERIFY(s.list()->isEnabled());
        QVERIFY(s.buttons(false, true, true, false));
        QCOMPARE(s.log(), QStringLiteral("+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 3 3000\r\n"));

        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.log().endsWith(QStringLiteral("+OK 3 3000\r\n+OK Bye\r\n")));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(!s.list()->isEnabled());
        QCOMPARE(s.list()->count(), 3);   // the last list stays on screen
    }

    void sizesComeFromListWhenTopGivesNone()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 2 700"))
            // A bare status line; the header even holds a "+OK " of its own that must not count.
            .replyMultiline(top(1), QStringLiteral("+OK"),
                            {QStringLiteral("Subject: +OK 99 reasons"), QString(), QStringLiteral("x")})
            .replyMultiline(QStringLiteral("LIST"), QStringLiteral("+OK 2 messages:"),
                            {QStringLiteral("1 300"), QStringLiteral("2 400")})
            .replyMultiline(top(2), QStringLiteral("+OK"), {QStringLiteral("Subject: two")})
            .quit();
        s.click("cmdConnect");
        QCOMPARE(s.server.receivedLines(),
                 (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"),
                              QStringLiteral("STAT"), top(1), QStringLiteral("LIST"), top(2)}));
        QCOMPARE(s.window->mailboxModel().messages().at(1).Bytes, 300);
        QCOMPARE(s.window->mailboxModel().messages().at(2).Bytes, 400);
        QCOMPARE(s.text("txtBytes"), QStringLiteral("300"));
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("log");
        QTest::newRow("greeting refused")
            << "S: -ERR go away\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{QStringLiteral("QUIT")}
            << "-ERR go away\r\nQuillbox: Login failure!+OK Bye\r\n";
        QTest::newRow("account refused")
            << "S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("QUIT")}
            << "+OK hi\r\n-ERR who?\r\nQuillbox: Login failure!+OK Bye\r\n";
        QTest::newRow("password refused")
            << "S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: +OK\nC: PASS pw\nS: -ERR [AUTH] no\nC: QUIT\nS: +OK Bye\nX"
            << QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"), QStringLiteral("QUIT")}
            << "+OK hi\r\n+OK\r\n-ERR [AUTH] no\r\n+OK Bye\r\n***Quillbox: Login failure!";
    }

    void loginFailures()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, sent);
        QFETCH(QString, log);
        Session s;
        s.server.conversation(script);
        s.click("cmdConnect");
        QCOMPARE(s.server.receivedLines(), sent);
        QCOMPARE(s.log(), log);
        QVERIFY(s.buttons(true, false, false, false));
        QCOMPARE(s.list()->count(), 0);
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
        Session s;
        QList<ScriptedPop3Server::Chunk> chunks;
        for (const QByteArray &piece : pieces)
            chunks.append({piece, 100});
        s.server.sendChunks(chunks).reply(QStringLiteral("CAPA"), QStringLiteral("-ERR"))
            .expect(QStringLiteral("USER ann")).closeConnection();
        s.click("cmdConnect");
        QVERIFY2(s.log().startsWith(logged), qPrintable(s.log()));
        QCOMPARE(s.server.receivedLines().value(1), QStringLiteral("USER ann"));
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
        Session s;
        s.server.sendLine(greeting).quit();
        s.click("cmdConnect");
        QCOMPARE(s.log(), greeting + QStringLiteral("\r\nQuillbox: Login failure!+OK Bye\r\n"));
        QCOMPARE(s.server.receivedLines(), QStringList{QStringLiteral("QUIT")});   // no USER, no PASS
        QVERIFY(s.buttons(true, false, false, false));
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
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 2 100"))
            .expect(top(1)).send("+OK 50 octets\r\nSubject: cut sh");
        if (reset)
            s.server.resetConnection();
        else
            s.server.closeConnection();
        s.click("cmdConnect");
        QVERIFY2(s.log().contains(QStringLiteral("***Quillbox: TCP/IP Error 10054: ")), qPrintable(s.log()));
        // Nothing more is sent on the dead connection, and nothing is listed from the partial reply.
        QCOMPARE(s.server.receivedLines().last(), top(1));
        QCOMPARE(s.list()->count(), 0);
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(!s.list()->isEnabled());
    }

    void refusedConnectionIsLoggedAndConnectComesBack()
    {
        Session s;
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const QString closedServer = QStringLiteral("127.0.0.1:%1").arg(closedPort);
        s.saveAccount(closedServer, QStringLiteral("ann"), QStringLiteral("pw"));
        s.click("cmdConnect");
        QVERIFY2(s.log().startsWith(QStringLiteral("***Quillbox: TCP/IP Error 10061: ")), qPrintable(s.log()));
        QVERIFY(s.buttons(true, false, false, false));
    }

    void statRefusedShowsItsBox()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("-ERR busy"))
            .quit();
        MessageBoxAnswerer answerer;
        s.click("cmdConnect");
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("Quillbox: STAT failure!")});
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QVERIFY(s.server.scriptFinished());
    }

    void emptyMailboxDisconnectsQuietly()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 0 0"))
            .quit();
        MessageBoxAnswerer answerer;
        s.click("cmdConnect");
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QCOMPARE(s.list()->count(), 0);
        QVERIFY(!s.list()->isEnabled());
        QVERIFY(s.buttons(true, false, false, false));
    }

    void countsThatAreNoCounts_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QString>("next");
        QTest::newRow("negative") << "+OK -5 0" << "QUIT";
        QTest::newRow("beyond 32 bits") << "+OK 99999999999 0" << "QUIT";
        QTest::newRow("not a number") << "+OK many 0" << "QUIT";
        QTest::newRow("no blank after the count") << "+OK 3" << "QUIT";
        QTest::newRow("the largest count") << "+OK 2147483647 0" << "TOP 1 1";
    }

    void countsThatAreNoCounts()
    {
        QFETCH(QString, stat);
        QFETCH(QString, next);
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), stat)
            .expect(next).closeConnection();
        s.click("cmdConnect");
        QCOMPARE(s.server.receivedLines().last(), next);
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(s.server.scriptFinished());
    }

    void refusedHeaderIsListedAndTheFetchGoesOn()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 2 100"))
            .reply(top(1), QStringLiteral("-ERR no such message"))
            // A reply ends at its closing line, even one that arrives in pieces.
            .expect(top(2)).send("+OK 7 octets\r\nSubject: Two\r\n\r\n.").send("\r\n", 100)
            .quit();
        s.click("cmdConnect");
        QVERIFY2(s.list()->count() == 2, qPrintable(s.log() + s.server.receivedLines().join(u'|') + s.server.errors().join(u'|')));
        QCOMPARE(s.list()->item(0)->text(), QStringLiteral(" (header not available: -ERR no such message)"));
        QCOMPARE(s.list()->item(1)->text(), QStringLiteral(" Two"));
        QVERIFY(s.log().endsWith(QStringLiteral("-ERR no such message\r\n")));
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    void bodiesAreFetchedOnceAndKept()
    {
        Session s;
        threeMessages(s.server);
        s.server.replyMultiline(QStringLiteral("RETR 2"), QStringLiteral("+OK 1002 octets"),
                                {QStringLiteral("Subject: Second"), QString(), QStringLiteral(".hidden dot"),
                                 QStringLiteral("end")})
            .quit();
        s.click("cmdConnect");
        QVERIFY(s.text("txtOutput").isEmpty());
        s.doubleClick(1);
        QCOMPARE(s.text("txtOutput"),
                 QStringLiteral("+OK 1002 octets\r\nSubject: Second\r\n\r\n..hidden dot\r\nend\r\n.\r\n"));
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" Bob <bob@example.org>"));
        s.list()->setCurrentRow(0);
        QVERIFY(s.text("txtOutput").isEmpty());
        s.list()->setCurrentRow(1);
        QVERIFY(s.text("txtOutput").startsWith(QStringLiteral("+OK 1002")));
        s.doubleClick(1);   // kept: nothing sent
        QCOMPARE(s.server.receivedLines().count(QStringLiteral("RETR 2")), 1);
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    void deleteAndReset()
    {
        Session s;
        threeMessages(s.server);
        s.server.reply(QStringLiteral("DELE 1"), QStringLiteral("+OK Marked to be deleted."))
            .reply(QStringLiteral("RSET"), QStringLiteral("+OK"))
            .quit(QStringLiteral("+OK Logging out, messages deleted."));
        s.click("cmdConnect");
        s.click("cmdDelete");
        QVERIFY(s.buttons(false, true, false, true));
        QVERIFY(s.window->mailboxModel().messages().at(1).Deleted);
        s.list()->setCurrentRow(1);
        QVERIFY(s.buttons(false, true, true, true));   // an unmarked message can be deleted
        s.list()->setCurrentRow(0);
        QVERIFY(s.buttons(false, true, false, true));
        s.click("cmdRset");
        QVERIFY(s.buttons(false, true, true, false));
        QVERIFY(!s.window->mailboxModel().messages().at(1).Deleted);
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
        QCOMPARE(s.list()->item(0)->text(), QStringLiteral(" First"));
    }

    void refusedDeleteOrResetDisconnectsFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::newRow("delete") << "cmdDelete" << "DELE 1" << "***Quillbox: DELE failure!";
        QTest::newRow("reset") << "cmdRset" << "RSET" << "***Quillbox: RSET failure!";
    }

    void refusedDeleteOrResetDisconnectsFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        QFETCH(QString, failure);
        Session s;
        threeMessages(s.server);
        s.server.reply(command, QStringLiteral("-ERR not now")).quit(QStringLiteral("+OK Bye"));
        s.click("cmdConnect");
        s.button(qPrintable(button))->setEnabled(true);
        s.click(qPrintable(button));
        QVERIFY(s.log().endsWith(QStringLiteral("-ERR not now\r\n+OK Bye\r\n") + failure));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(s.server.scriptFinished());
    }

    void disconnectDuringHeaderFetchStopsAfterTheReplyInFlight()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 300"))
            .expect(top(1)).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 10"), header(QStringLiteral("a"), QStringLiteral("One"), QStringLiteral("d"))))
            .quit();
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.click("cmdDC");       // remembered while the reply is awaited
            s.click("cmdDelete");   // nothing: a command is in flight
            s.server.release();
        });
        s.click("cmdConnect");
        QCOMPARE(s.server.receivedLines(),
                 (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"),
                              QStringLiteral("STAT"), top(1), QStringLiteral("QUIT")}));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(s.server.scriptFinished());
    }

    void clicksDuringAWaitSendNothing()
    {
        Session s;
        threeMessages(s.server);
        s.server.expect(QStringLiteral("RETR 1")).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK"), {QStringLiteral("body")}))
            .quit();
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.click("cmdDelete");
            s.click("cmdRset");
            s.doubleClick(2);
            s.click("cmdConnect");
            s.server.release();
        });
        s.click("cmdConnect");
        s.doubleClick(0);
        QCOMPARE(s.text("txtOutput"), QStringLiteral("+OK\r\nbody\r\n.\r\n"));
        s.click("cmdDC");
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.server.scriptFinished());
    }

    void closingTheWindowWhileConnectedSendsQuit()
    {
        Session s;
        threeMessages(s.server);
        s.server.quit();
        s.click("cmdConnect");
        s.window->close();
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QVERIFY(!s.window->isVisible());
        QVERIFY(s.server.scriptFinished());
    }

    void closingTheWindowDuringAWaitEndsCleanly()
    {
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 300"))
            .expect(top(1)).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 10"), {QStringLiteral("Subject: x")}))
            .quit();
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.window->close();
            s.server.release();
        });
        s.click("cmdConnect");
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QVERIFY(!s.server.receivedLines().contains(top(2)));
    }

    void quitBrokenAfterARefusalAsksWhetherToCloseAnyway()
    {
        Session s;
        // The server takes the QUIT and then neither answers nor closes: the wait runs out of time.
        s.window->mailboxModel().session().setReplyTimeout(300);
        s.server.conversation(QStringLiteral("S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT")).hold();
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        s.click("cmdConnect");
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("QUIT failure!: Attempt to close connection anyway?")});
        QCOMPARE(answerer.icons.value(0), QMessageBox::Warning);
        QCOMPARE(answerer.defaults.value(0), QMessageBox::Yes);
        QVERIFY(s.buttons(true, false, false, false));
    }

    // The same mailbox listed with and without pipelining: the same list and the same log, with a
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
        Session s;
        QStringList capabilities{QStringLiteral("TOP"), QStringLiteral("UIDL")};
        if (pipelining)
            capabilities << QStringLiteral("PIPELINING");
        const auto headerOf = [](const QString &subject) {
            return header(QStringLiteral("Ann <ann@example.org>"), subject, QStringLiteral("Mon, 7 Dec 2026 10:00:00 +0000"));
        };
        s.server.greeting(QStringLiteral("+OK POP3 server ready"), capabilities)
            .login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 5 5000"))
            .replyMultiline(top(1), QStringLiteral("+OK 1001 octets"), headerOf(QStringLiteral("First")))
            .reply(top(2), QStringLiteral("-ERR no such message"))
            .expect(top(3)).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 1003 octets"), headerOf(QStringLiteral("Third"))));
        if (pipelining)
            s.server.reply(top(4), QStringLiteral("-ERR message 4 is gone"))
                .replyMultiline(top(5), QStringLiteral("+OK 6000000 octets"),
                                headerOf(QStringLiteral("Fifth")) + QStringList(1300, QString(4000, u'y')));
        s.server.quit();
        const WhenReady disconnect(
            [&] { return s.server.isHolding() && s.window->mailboxModel().messages().size() == 3 && s.window->mailboxModel().session().isWaiting(); },
            [&] {
                s.click("cmdDC");
                s.server.release();
            });

        s.click("cmdConnect");
        QVERIFY(disconnect.done());
        // Pipelined, every header was asked for before the third came in.
        QCOMPARE(s.server.receivedLines().contains(top(5)), pipelining);
        QCOMPARE(s.subjects(), (QStringList{QStringLiteral(" First"), QStringLiteral(" (header not available: -ERR no such message)")}));
        QCOMPARE(s.log(), QStringLiteral("+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 5 5000\r\n"
                                         "-ERR no such message\r\n+OK Bye\r\n"));
        QVERIFY(s.buttons(true, false, false, false));
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.server.scriptFinished());
    }

    // A server that breaks the rules costs bounded memory and time: what is kept of a reply is
    // capped, a wait ends, one line says why, and the window can connect again afterwards.
    void hostileServers_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("stillConnected");
        const QString cut = QStringLiteral("***Quillbox: The reply to TOP 1 1 is longer than 4 MB; only its beginning is kept");
        QTest::newRow("status line without end")
            << Hostile::EndlessStatusLine
            << QStringList{QStringLiteral("***Quillbox: The server sent a line longer than 64 KB; the connection was closed")}
            << 0 << false;
        QTest::newRow("header that never ends, sent fast")
            << Hostile::EndlessHeaderFast
            << QStringList{QStringLiteral("***Quillbox: The reply to TOP 1 1 does not end; the connection was closed")}
            << 0 << false;
        QTest::newRow("header that never ends, a byte at a time")
            << Hostile::EndlessHeaderTrickled
            << QStringList{QStringLiteral("***Quillbox: TCP/IP Error 10060: The server's reply was not complete within ")}
            << 0 << false;
        QTest::newRow("oversized header") << Hostile::OversizedHeader << QStringList{cut} << 1 << true;
        QTest::newRow("oversized field") << Hostile::OversizedField << QStringList{cut} << 1 << true;
        QTest::newRow("+OKAY greeting")
            << Hostile::OkayGreeting << QStringList{QStringLiteral("+OKAY\r\nQuillbox: Login failure!+OK Bye\r\n")}
            << 0 << false;
        QTest::newRow("+OKAY header reply")
            << Hostile::OkayHeaderReply
            << QStringList{QStringLiteral("***Quillbox: The reply to TOP 1 1 is not a POP3 reply: +OKAY 100 octets")}
            << 0 << false;
        QTest::newRow("closed in the middle of a body")
            << Hostile::ClosedInBody
            << QStringList{QStringLiteral("***Quillbox: TCP/IP Error 10054: The server closed the connection before its reply was complete")}
            << 1 << false;
        QTest::newRow("body larger than announced")
            << Hostile::BodyLargerThanAnnounced
            << QStringList{QStringLiteral("***Quillbox: The reply to RETR 1 is larger than 1048596 bytes; the connection was closed")}
            << 1 << false;
    }

    void hostileServers()
    {
        QFETCH(Hostile, kind);
        QFETCH(QStringList, logged);
        QFETCH(int, listed);
        QFETCH(bool, stillConnected);
        Session s;
        // Short enough that a byte every 20 ms soon runs past the deadline, long enough that the
        // data never seems to stop.
        s.window->mailboxModel().session().setReplyTimeout(1000);
        playHostile(kind, s.server);

        s.click("cmdConnect");
        if (failsInBody(kind)) {
            QVERIFY2(s.connected(), qPrintable(s.log()));
            s.doubleClick(0);
            QCOMPARE(s.server.receivedLines().last(), QStringLiteral("RETR 1"));
        }
        for (const QString &line : logged)
            QVERIFY2(s.log().count(line) == 1, qPrintable(s.log().left(2000)));
        QCOMPARE(s.log().count(QStringLiteral("***")), logged.join(QString()).count(QStringLiteral("***")));
        QCOMPARE(s.list()->count(), listed);
        QCOMPARE(s.connected(), stillConnected);
        // What is kept of a header is no larger than the cap, and a failed body is not kept at all.
        for (const MessageEntry &entry : s.window->mailboxModel().messages()) {
            QVERIFY(entry.From.size() + entry.Subject.size() + entry.Date.size() <= Pop3Session::MultilineCap);
            QVERIFY(!entry.Retrieved);
            QVERIFY(entry.Body.isEmpty());
        }
        if (kind == Hostile::OversizedHeader)
            QCOMPARE(s.list()->item(0)->text(), QStringLiteral(" Big header"));
        if (kind == Hostile::OversizedField)
            QVERIFY(s.list()->item(0)->text().startsWith(QStringLiteral(" zzzz")));
        QVERIFY(s.text("txtOutput").isEmpty());

        if (stillConnected)
            s.click("cmdDC");
        QVERIFY(s.buttons(true, false, false, false));
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QCOMPARE(s.server.connectionCount(), 1);

        // A new Connect talks to the server as if nothing had happened.
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 0 0")).quit();
        s.click("cmdConnect");
        QCOMPARE(s.server.connectionCount(), 2);
        QCOMPARE(s.log(), QStringLiteral("+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 0 0\r\n+OK Bye\r\n"));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(s.server.scriptFinished());
    }

    // Before a password goes out in the clear to a peer that is not this machine, the person is
    // asked once; a Yes is remembered for the server, a No ends the connection and asks again.
    void clearPasswordIsAskedFor_data()
    {
        QTest::addColumn<bool>("stlsRefused");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("no encryption offered, No") << false << QMessageBox::No;
        QTest::newRow("no encryption offered, Yes") << false << QMessageBox::Yes;
        QTest::newRow("STLS offered and refused, No") << true << QMessageBox::No;
    }

    void clearPasswordIsAskedFor()
    {
        QFETCH(bool, stlsRefused);
        QFETCH(QMessageBox::StandardButton, answer);
        Session s;
        const QString serverKey = QStringLiteral("127.0.0.1:%1").arg(s.server.port());
        MessageBoxAnswerer answerer(answer);
        QStringList sent{QStringLiteral("CAPA")};
        if (stlsRefused)
            sent << QStringLiteral("STLS");
        if (answer == QMessageBox::Yes)
            sent << QStringLiteral("USER ann") << QStringLiteral("PASS pw") << QStringLiteral("STAT");
        sent << QStringLiteral("QUIT");

        for (int round = 1; round <= 2; ++round) {
            s.window->mailboxModel().session().setLocalPeerPolicy([](const QHostAddress &) { return false; });
            s.server.greeting(QStringLiteral("+OK POP3 server ready"),
                              stlsRefused ? QStringList{QStringLiteral("STLS"), QStringLiteral("USER")}
                                          : QStringList{QStringLiteral("USER")});
            if (stlsRefused)
                s.server.reply(QStringLiteral("STLS"), QStringLiteral("-ERR not now"));
            if (answer == QMessageBox::Yes)
                s.server.login(QStringLiteral("ann"), QStringLiteral("pw")).reply(QStringLiteral("STAT"), QStringLiteral("+OK 0 0"));
            s.server.quit();
            const qsizetype before = s.server.receivedLines().size();

            s.click("cmdConnect");
            QCOMPARE(s.server.receivedLines().mid(before), sent);
            QVERIFY(s.buttons(true, false, false, false));
            QVERIFY(s.server.scriptFinished());
            // A No asks again on the next Connect; a Yes is not asked again.
            QCOMPARE(answerer.seen.size(), answer == QMessageBox::Yes ? 1 : round);
            QVERIFY2(answerer.seen.value(0).contains(serverKey), qPrintable(answerer.seen.value(0)));
            QCOMPARE(answerer.defaults.value(0), QMessageBox::No);
            if (answer == QMessageBox::No)
                QVERIFY2(s.log().endsWith(QStringLiteral("***Quillbox: The password was not sent: %1 offers no "
                                                         "encryption+OK Bye\r\n").arg(serverKey)),
                         qPrintable(s.log()));
            QCOMPARE(s.store.GetSetting(QStringLiteral("PlainPassword"), serverKey, QString()),
                     answer == QMessageBox::Yes ? QStringLiteral("allowed") : QString());
        }
    }

    // Disconnect while a reply is awaited ends the connection at once: with QUIT when the reply
    // comes within the short grace, else by dropping it. The window is then as after any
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
        Session s;
        QStringList sent;
        const QByteArray bodyStart = "+OK 3000000 octets\r\n" + QByteArray(1024 * 1024, 'a');
        const QByteArray bodyEnd = QByteArray(1024 * 1024, 'a') + "\r\n.\r\n";
        switch (wait) {
        case Wait::Greeting:
            s.server.hold().sendLine(QStringLiteral("+OK POP3 server ready"));
            break;
        case Wait::Capabilities:
            s.server.sendLine(QStringLiteral("+OK POP3 server ready")).expect(QStringLiteral("CAPA")).hold()
                .sendLine(QStringLiteral("-ERR"));
            sent << QStringLiteral("CAPA");
            break;
        case Wait::Listing:
            s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
                .reply(QStringLiteral("STAT"), QStringLiteral("+OK 2 200"))
                .expect(top(1)).hold()
                .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 100 octets"), {QStringLiteral("Subject: x")}));
            sent << QStringLiteral("CAPA") << QStringLiteral("USER ann") << QStringLiteral("PASS pw")
                 << QStringLiteral("STAT") << top(1);
            break;
        case Wait::Body:
            oneMessageListed(s.server);
            s.server.expect(QStringLiteral("RETR 1")).send(bodyStart).hold().send(bodyEnd);
            sent << QStringLiteral("CAPA") << QStringLiteral("USER ann") << QStringLiteral("PASS pw")
                 << QStringLiteral("STAT") << top(1) << QStringLiteral("RETR 1");
            break;
        }
        s.server.quit();
        if (replyWithinGrace)
            sent << QStringLiteral("QUIT");
        bool bodyArriving = false;
        QObject::connect(&s.window->mailboxModel().session(), &Pop3Session::progress, &s.server, [&] { bodyArriving = true; });
        const WhenReady disconnect(
            [&] {
                return s.server.isHolding() && s.server.isClientConnected() && s.window->mailboxModel().session().isWaiting()
                    && (wait != Wait::Body || bodyArriving);
            },
            [&] {
                s.click("cmdDC");
                if (replyWithinGrace)
                    s.server.release();
            });

        s.click("cmdConnect");
        if (wait == Wait::Body) {
            QVERIFY2(s.connected(), qPrintable(s.log()));
            s.doubleClick(0);
        }
        QVERIFY(disconnect.done());
        QCOMPARE(s.server.receivedLines(), sent);
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(!s.list()->isEnabled());
        QVERIFY(!s.window->mailboxModel().session().isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
        if (replyWithinGrace) {
            QVERIFY2(s.log().endsWith(QStringLiteral("+OK Bye\r\n")), qPrintable(s.log()));
            QVERIFY(s.server.scriptFinished());
        } else {
            QVERIFY2(s.log().endsWith(QStringLiteral("***Quillbox: Stopped: the connection was closed without "
                                                     "waiting for the server")),
                     qPrintable(s.log()));
        }
        // A body is kept only when it came in whole.
        if (wait == Wait::Body) {
            QCOMPARE(s.window->mailboxModel().messages().at(1).Retrieved, replyWithinGrace);
            QCOMPARE(s.text("txtOutput").size(), replyWithinGrace ? bodyStart.size() + bodyEnd.size() : 0);
        }
    }

    void closingTheWindowDuringASilentWaitClosesIt()
    {
        Session s;
        s.server.hold();   // no greeting
        const WhenReady close([&] { return s.server.isClientConnected() && s.window->mailboxModel().session().isWaiting(); },
                              [&] { s.window->close(); });
        s.click("cmdConnect");
        QVERIFY(close.done());
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        QVERIFY(s.log().endsWith(QStringLiteral("***Quillbox: Stopped: the connection was closed without waiting for the server")));
        QVERIFY(s.server.receivedLines().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
    }
};

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
