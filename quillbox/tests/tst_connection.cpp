// A whole connection against a scripted server: log-in, count, headers, single-message operations
// and the end, with the status log, the message boxes and the buttons along the way.
#include "support/messageboxanswerer.h"
#include "support/scriptedpop3server.h"
#include "support/windowsession.h"

#include "platform/settingsstore.h"
#include "window/frmquillbox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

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
        window->setReplyTimeout(3000);
    }

    bool buttons(bool connect, bool dc, bool del, bool rset) const
    {
        return button("cmdConnect")->isEnabled() == connect && button("cmdDC")->isEnabled() == dc
            && button("cmdDelete")->isEnabled() == del && button("cmdRset")->isEnabled() == rset;
    }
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
}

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
        QCOMPARE(s.window->messages().size(), 4);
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
        QCOMPARE(s.window->messages().at(1).Bytes, 300);
        QCOMPARE(s.window->messages().at(2).Bytes, 400);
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
        s.store.SaveSetting(QStringLiteral("Server"), QStringLiteral("Address"), closedServer);
        QVERIFY(!s.store.Flush());
        s.secrets.secrets.insert(passwordKey(QStringLiteral("ann"), closedServer), QStringLiteral("pw"));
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
        QVERIFY(s.window->messages().at(1).Deleted);
        s.list()->setCurrentRow(1);
        QVERIFY(s.buttons(false, true, true, true));   // an unmarked message can be deleted
        s.list()->setCurrentRow(0);
        QVERIFY(s.buttons(false, true, false, true));
        s.click("cmdRset");
        QVERIFY(s.buttons(false, true, true, false));
        QVERIFY(!s.window->messages().at(1).Deleted);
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
        s.window->setReplyTimeout(300);
        s.server.conversation(QStringLiteral("S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT")).hold();
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        s.click("cmdConnect");
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("QUIT failure!: Attempt to close connection anyway?")});
        QCOMPARE(answerer.icons.value(0), QMessageBox::Warning);
        QCOMPARE(answerer.defaults.value(0), QMessageBox::Yes);
        QVERIFY(s.buttons(true, false, false, false));
    }
};

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
