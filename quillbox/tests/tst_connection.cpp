// The window over a whole connection against a scripted server: the first listing shown with its
// first entry selected, the detail boxes, the buttons and the status log; stand-ins in the list,
// bodies shown, marks, clicks during a wait, the mailbox's questions as message boxes, and
// closing the window. What the conversation itself does is tested on the mailbox alone
// (tst_mailbox.cpp).
#include "support/mailboxscripts.h"
#include "support/messageboxanswerer.h"
#include "support/scriptedpop3server.h"
#include "support/whenready.h"
#include "support/windowsession.h"

#include "platform/statusline.h"
#include "window/frmquillbox.h"

#include <QApplication>
#include <QHostAddress>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {
// A scripted server listening before the window is given its address.
struct ListeningServer {
    // Listens in its constructor, so a port exists before anything is built from it.
    ScriptedPop3Server server;
    ListeningServer()
    {
        if (!server.listen())
            qFatal("the scripted server cannot listen");
    }
};

// Base classes are built in the order listed. ListeningServer therefore comes first, and
// server.port() is valid by the time WindowSession's constructor receives the address.
struct Session : ListeningServer, WindowSession {
    Session()
        : WindowSession(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("ann"),
                        QStringLiteral("pw"))
    {
        // Bounds each wait for a reply, so a mismatched script fails the test within seconds.
        mailbox().setReplyTimeout(3000);
    }

    // True only when all four buttons match at once, in the order Connect, Disconnect, Delete,
    // Reset.
    bool buttons(bool connect, bool dc, bool del, bool rset) const
    {
        return button("cmdConnect")->isEnabled() == connect && button("cmdDC")->isEnabled() == dc
            && button("cmdDelete")->isEnabled() == del && button("cmdRset")->isEnabled() == rset;
    }
};

// What the mailbox asks or tells the person.
enum class Question { StatRefused, QuitBroken, PasswordInTheClear };
// A Connect that fails.
enum class Failing { RefusedPort, WrongPassword };
}

// These registrations let QTest::addColumn and QFETCH carry the local enums.
Q_DECLARE_METATYPE(Question)
Q_DECLARE_METATYPE(Failing)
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

        // QUIT is not in this list yet because the window stays connected until cmdDC is clicked
        // below.
        QCOMPARE(s.server.receivedLines(),
                 (QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"),
                              QStringLiteral("STAT"), top(1), top(2), top(3)}));
        QCOMPARE(s.rows(), 3);
        // Row text starts with a blank, as do the detail fields below.
        QCOMPARE(s.rowText(0), QStringLiteral(" First"));
        QCOMPARE(s.rowText(2), QStringLiteral(" Third"));
        // The fields as they came, for a subject the list shows cut or with symbols.
        QCOMPARE(s.rowToolTip(1),
                 QStringLiteral("<p style=\"white-space:pre-wrap\">Subject: Second<br>From: Bob &lt;bob@example.org&gt;<br>"
                                "Date: Tue, 8 Dec 2026 11:00:00 +0000</p>"));
        QCOMPARE(s.currentRow(), 0);
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" Ann <ann@example.org>"));
        QCOMPARE(s.text("txtDate"), QStringLiteral(" Mon, 7 Dec 2026 10:00:00 +0000"));
        QCOMPARE(s.text("txtBytes"), QStringLiteral("1001"));
        QVERIFY(s.list()->isEnabled());
        // After a listing, Connect is off, Disconnect and Delete are on, and Reset is off because
        // nothing is marked.
        QVERIFY(s.buttons(false, true, true, false));
        // The log holds only the server's replies, each ending in CRLF. The commands sent do not
        // appear.
        QCOMPARE(s.log(), QStringLiteral("+OK POP3 server ready\r\n+OK\r\n+OK Logged in.\r\n+OK 3 3000\r\n"));

        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.log().endsWith(QStringLiteral("+OK 3 3000\r\n+OK Bye\r\n")));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(!s.list()->isEnabled());
        QCOMPARE(s.rows(), 3);   // the last list stays on screen
    }

    // Entries that have no subject to show get a stand-in; what came in before a Disconnect cut
    // the listing short stays shown.
    void listingCutShortShowsWhatCameIn()
    {
        // Message 1's header has no Subject line, and TOP 2 is refused. TOP 3 is held until
        // Disconnect is pressed. The two expected entries show the text used for each of the first
        // two cases. The Third reply arrives only after Disconnect, and no row is added for it.
        Session s;
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 300"))
            .replyMultiline(top(1), QStringLiteral("+OK 100 octets"),
                            {QStringLiteral("From: ann@example.org"), QString(), QStringLiteral("body")})
            .reply(top(2), QStringLiteral("-ERR no such message"))
            .expect(top(3)).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 100 octets"), {QStringLiteral("Subject: Third")}))
            .quit();
        // Fires when the script reaches hold(). press is used there because the test must release
        // the server itself.
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.press("cmdDC");
            s.server.release();
        });
        s.click("cmdConnect");
        // mid(3) skips CAPA, USER and PASS. QUIT comes right after TOP 3, so Disconnect waited for
        // the held reply.
        QCOMPARE(s.server.receivedLines().mid(3),
                 (QStringList{QStringLiteral("STAT"), top(1), top(2), top(3), QStringLiteral("QUIT")}));
        QVERIFY(s.server.scriptFinished());
        QCOMPARE(s.subjects(), (QStringList{QStringLiteral(" (no subject)"),
                                            QStringLiteral(" (header not available: -ERR no such message)")}));
        QVERIFY(s.buttons(true, false, false, false));
        QVERIFY(!s.list()->isEnabled());
    }

    void bodiesAreFetchedOnceAndKept()
    {
        Session s;
        threeMessages(s.server);
        // The script line ".hidden dot" is shown below as "..hidden dot". txtOutput holds the
        // reply as it came over the wire: status line, POP3 dot-stuffing and terminating "."
        // included.
        s.server.replyMultiline(QStringLiteral("RETR 2"), QStringLiteral("+OK 1002 octets"),
                                {QStringLiteral("Subject: Second"), QString(), QStringLiteral(".hidden dot"),
                                 QStringLiteral("end")})
            .quit();
        s.click("cmdConnect");
        QVERIFY(s.text("txtOutput").isEmpty());
        s.doubleClick(1);
        QCOMPARE(s.text("txtOutput"),
                 QStringLiteral("+OK 1002 octets\r\nSubject: Second\r\n\r\n..hidden dot\r\nend\r\n.\r\n"));
        // Double-clicking row 1 also makes it current, so its details replace row 0's.
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" Bob <bob@example.org>"));
        s.select(0);
        // Selecting another row clears the body area, and coming back shows the kept body again
        // without a new RETR.
        QVERIFY(s.text("txtOutput").isEmpty());
        s.select(1);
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
        // After Delete on row 0, the first row's message is found at messages().at(1).
        s.click("cmdDelete");
        // The current row is now marked, so Delete turns off and Reset turns on.
        QVERIFY(s.buttons(false, true, false, true));
        QVERIFY(s.mailbox().messages().at(1).Deleted);
        s.select(1);
        QVERIFY(s.buttons(false, true, true, true));   // an unmarked message can be deleted
        s.select(0);
        QVERIFY(s.buttons(false, true, false, true));
        s.click("cmdRset");
        // After RSET nothing is marked, so the buttons return to their state after the listing.
        QVERIFY(s.buttons(false, true, true, false));
        QVERIFY(!s.mailbox().messages().at(1).Deleted);
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
        QCOMPARE(s.rowText(0), QStringLiteral(" First"));
    }

    void clicksDuringAWaitSendNothing()
    {
        Session s;
        threeMessages(s.server);
        // While RETR 1 is held, the handler below presses Delete, Reset and Connect and
        // double-clicks row 2. The script has nothing but the RETR reply and QUIT. Empty errors
        // and a finished script therefore show that none of those clicks sent a command.
        s.server.expect(QStringLiteral("RETR 1")).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK"), {QStringLiteral("body")}))
            .quit();
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.press("cmdDelete");
            s.press("cmdRset");
            // GoOn makes the double-click return without waiting for the listing, since the server
            // is still held.
            s.doubleClick(2, WindowSession::Then::GoOn);
            s.press("cmdConnect");
            s.server.release();
        });
        s.click("cmdConnect");
        s.doubleClick(0);
        // The body is kept, and shown once its message is chosen again: the click during the
        // wait chose another.
        QCOMPARE(s.currentRow(), 2);
        s.select(0);
        QCOMPARE(s.text("txtOutput"), QStringLiteral("+OK\r\nbody\r\n.\r\n"));
        s.click("cmdDC");
        QVERIFY2(s.server.errors().isEmpty(), qPrintable(s.server.errors().join(u'\n')));
        QVERIFY(s.server.scriptFinished());
    }

    // Several messages are marked at once, their DELE together when the server takes commands
    // ahead of their replies. A marked entry keeps its text and its place; it is struck through,
    // greyed and announced as marked. Type-ahead finds entries past their leading blank.
    void severalMessagesAreMarkedAtOnce()
    {
        Session s;
        const auto headerOf = [](const QString &from, const QString &subject) { return header(from, subject, QStringLiteral("d")); };
        // The greeting offers PIPELINING. The DELE replies are scripted back to back, which lets
        // the two DELE commands go out together.
        s.server.greeting(QStringLiteral("+OK POP3 server ready"), {QStringLiteral("PIPELINING")})
            .login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 3000"))
            .replyMultiline(top(1), QStringLiteral("+OK"), headerOf(QStringLiteral("ann@example.org"), QStringLiteral("First")))
            .replyMultiline(top(2), QStringLiteral("+OK"), headerOf(QStringLiteral("bob@example.org"), QStringLiteral("Second")))
            .replyMultiline(top(3), QStringLiteral("+OK"), headerOf(QStringLiteral("cy@example.org"), QStringLiteral("Third")))
            .replyMultiline(QStringLiteral("LIST"), QStringLiteral("+OK"), {QStringLiteral("1 1001"), QStringLiteral("2 1002"), QStringLiteral("3 1003")})
            .reply(QStringLiteral("DELE 1"), QStringLiteral("+OK")).reply(QStringLiteral("DELE 3"), QStringLiteral("+OK"))
            .reply(QStringLiteral("RSET"), QStringLiteral("+OK"))
            .quit();
        s.click("cmdConnect");
        QVERIFY2(s.connected(), qPrintable(s.log()));

        // Typing "th" reaches " Third" despite its leading blank.
        QTest::keyClicks(s.list(), QStringLiteral("th"));
        QCOMPARE(s.currentRow(), 2);
        QTest::keyClick(s.list(), Qt::Key_Home);
        // Home makes row 0 current and chosen. Control-click adds row 2, which becomes current, so
        // the details show cy.
        QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          s.rowCentre(2));
        QCOMPARE(s.chosenRows(), 2);
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" cy@example.org"));   // the current entry's details
        QTest::keyClick(s.list(), Qt::Key_Delete);
        s.settle();
        // Only the lines after LIST are compared: exactly DELE 1 and DELE 3, with no DELE for the
        // unchosen row 1.
        QCOMPARE(s.server.receivedLines().mid(s.server.receivedLines().indexOf(QStringLiteral("LIST")) + 1),
                 (QStringList{QStringLiteral("DELE 1"), QStringLiteral("DELE 3")}));
        QCOMPARE(s.subjects(), (QStringList{QStringLiteral(" First"), QStringLiteral(" Second"), QStringLiteral(" Third")}));
        // Rows 0 and 2 are struck through and carry the marked description. Row 1 carries neither.
        for (const int row : {0, 1, 2}) {
            const bool marked = row != 1;
            QCOMPARE(s.struck(row), marked);
            QCOMPARE(s.row(row).data(Qt::AccessibleDescriptionRole).toString(),
                     marked ? QStringLiteral("Marked for deletion") : QString());
        }
        QVERIFY(s.buttons(false, true, false, true));   // nothing chosen is left to mark

        s.click("cmdRset");
        QVERIFY(!s.struck(0));
        // After RSET, row 0 is no longer struck, and no accessible text is set on it.
        QVERIFY(s.row(0).data(Qt::AccessibleTextRole).isNull());
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    // The tool tip shows the fields decoded and whole, then as they were sent when that differs.
    void toolTipShowsTheFieldsDecoded()
    {
        Session s;
        // The expected tool tip lists the decoded fields first. After "As sent:" come only From
        // and Subject, the two that differ from what was sent; the Date "d" is not repeated. Every
        // "<" and ">" is escaped.
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 1 100"))
            .replyMultiline(top(1), QStringLiteral("+OK 100 octets"),
                            header(QStringLiteral("=?UTF-8?Q?J=C3=BCrgen?= <j@example.org>"),
                                   QStringLiteral("=?UTF-8?B?R3LDvMOfZQ==?= aus <Bern>"), QStringLiteral("d")))
            .quit();
        s.click("cmdConnect");
        QVERIFY2(s.connected(), qPrintable(s.log()));
        QCOMPARE(s.rowToolTip(0),
                 QStringLiteral("<p style=\"white-space:pre-wrap\">Subject: Grüße aus &lt;Bern&gt;<br>"
                                "From: Jürgen &lt;j@example.org&gt;<br>Date: d<br><br>As sent:<br>"
                                "From: =?UTF-8?Q?J=C3=BCrgen?= &lt;j@example.org&gt;<br>"
                                "Subject: =?UTF-8?B?R3LDvMOfZQ==?= aus &lt;Bern&gt;</p>"));
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    // The title tells how far a slow step has come, from its first figures on, and keeps up while
    // a reply is awaited and nothing arrives.
    void progressShowsDuringASlowReply()
    {
        Session s;
        const auto headerOf = [](const QString &subject) { return header(QStringLiteral("a@example.org"), subject, QStringLiteral("d")); };
        // TOP 2 is held once. RETR 1 sends its status line and 2000 of 5000 bytes, then is held
        // again. That gives two moments in which the title can be read while nothing arrives.
        s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
            .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 3000"))
            .replyMultiline(top(1), QStringLiteral("+OK 1001 octets"), headerOf(QStringLiteral("First")))
            .expect(top(2)).hold()
            .send(ScriptedPop3Server::multiline(QStringLiteral("+OK 1002 octets"), headerOf(QStringLiteral("Second"))))
            .replyMultiline(top(3), QStringLiteral("+OK 1003 octets"), headerOf(QStringLiteral("Third")))
            .expect(QStringLiteral("RETR 1")).send("+OK 5000 octets\r\n" + QByteArray(2000, 'b')).hold()
            .send(QByteArray(3000, 'b') + "\r\n.\r\n")
            .quit();
        QStringList titlesWhileHeld;
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            // Waiting 300 ms before reading the title shows that it stays up while no data comes
            // in, and not just at the moment the hold began.
            QTimer::singleShot(300, &s.server, [&] {
                titlesWhileHeld << s.window->windowTitle();
                s.server.release();
            });
        });
        s.click("cmdConnect");
        // One of the three headers had arrived when TOP 2 was held. After the listing, the title
        // returns to the bare name.
        QCOMPARE(titlesWhileHeld, QStringList{QStringLiteral("Quillbox - 1 of 3")});
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Quillbox"));
        s.doubleClick(0);
        QCOMPARE(titlesWhileHeld.size(), 2);
        // The total in the title is the 5000 from "+OK 5000 octets", formatted by QLocale. Only
        // the start and end are checked because the middle depends on the locale.
        QVERIFY2(titlesWhileHeld[1].startsWith(QStringLiteral("Quillbox - message 1: "))
                     && titlesWhileHeld[1].endsWith(QStringLiteral(" of ") + QLocale().formattedDataSize(5000)),
                 qPrintable(titlesWhileHeld[1]));
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Quillbox"));
        s.click("cmdDC");
        QVERIFY(s.server.scriptFinished());
    }

    // A server that never greets: the status line says at once where the connection goes, and then
    // how long it has been waited for.
    void silentServerShowsTheWait()
    {
        Session s;
        // The long timeout keeps the greeting wait running past the 2 s update the test looks for.
        s.mailbox().setReplyTimeout(20000);
        s.server.hold();
        const auto *status = s.window->findChild<StatusLine *>(QStringLiteral("statusLine"));
        const QString connecting = QStringLiteral("Connecting to 127.0.0.1:%1…").arg(s.server.port());
        // press returns at once, so the status can be read while Connect is still waiting.
        s.press("cmdConnect");
        QCOMPARE(status->text(), connecting);
        QCOMPARE(status->kind(), StatusLine::Kind::Activity);
        QVERIFY(QTest::qWaitFor([&] { return s.server.isClientConnected() && s.mailbox().isWaiting(); }, 5000));
        // The status keeps its text and adds the time waited, e.g. " 2 s".
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), connecting + QStringLiteral(" 2 s"), 5000);
        // Still the greeting awaited, and nothing sent.
        QVERIFY(s.mailbox().isWaiting());
        QCOMPARE(s.mailbox().state(), Mailbox::State::Connecting);
        QVERIFY(s.server.receivedLines().isEmpty());
        s.click("cmdDC");
        QVERIFY(s.disconnected());
        QCOMPARE(status->text(), QStringLiteral("Stopped"));
    }

    // A Connect that fails says on the status line what failed, where, and what to check on the
    // Settings page; the Status page keeps the log's own lines.
    void failedConnectSaysWhatToCheck_data()
    {
        QTest::addColumn<Failing>("failing");
        QTest::addColumn<QStringList>("said");   // in the status line; {server} is the server's address
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused port")
            << Failing::RefusedPort
            << QStringList{QStringLiteral("Could not connect to {server}"),
                           QStringLiteral("Check the server and port on the Settings page")}
            << QStringLiteral("***Quillbox: TCP/IP Error 10061: ");
        QTest::newRow("wrong password")
            << Failing::WrongPassword
            << QStringList{QStringLiteral("{server} refused the log-in (-ERR [AUTH] Authentication failed.)"),
                           QStringLiteral("Check the account name and password on the Settings page")}
            << QStringLiteral("-ERR [AUTH] Authentication failed.\r\n+OK Bye\r\n***Quillbox: Login failure!");
    }

    void failedConnectSaysWhatToCheck()
    {
        QFETCH(Failing, failing);
        QFETCH(QStringList, said);
        QFETCH(QString, logged);
        // A bare ListeningServer is used because the window may be given a different port than
        // this server's.
        ListeningServer listening;
        quint16 port = listening.server.port();
        if (failing == Failing::RefusedPort) {
            // probe takes a free loopback port and is destroyed when this block ends. Nothing is
            // listening there by the time Connect runs, so the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        } else {
            listening.server.greeting().reply(QStringLiteral("USER ann"), QStringLiteral("+OK"))
                .reply(QStringLiteral("PASS pw"), QStringLiteral("-ERR [AUTH] Authentication failed."))
                .quit();
        }
        const QString server = QStringLiteral("127.0.0.1:%1").arg(port);
        // Built after the port is chosen, since the address is fixed at construction.
        WindowSession s(server, QStringLiteral("ann"), QStringLiteral("pw"));
        s.click("cmdConnect");
        QVERIFY(s.disconnected());
        QVERIFY2(s.log().contains(logged), qPrintable(s.log()));
        if (failing == Failing::WrongPassword)
            QVERIFY(listening.server.scriptFinished());
        const auto *status = s.window->findChild<StatusLine *>(QStringLiteral("statusLine"));
        QCOMPARE(status->kind(), StatusLine::Kind::Failure);
        // piece is a copy, so replace fills in {server} without altering the data row.
        for (QString piece : said)
            QVERIFY2(status->text().contains(piece.replace(QStringLiteral("{server}"), server)), qPrintable(status->text()));
    }

    // After a listing the list has the focus, with its first message current, so that Down and
    // Delete work at once; after Disconnect, Connect has it. With the mouse and with access keys.
    void focusFollowsTheWork_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("mouse") << false;
        QTest::newRow("access keys") << true;
    }

    void focusFollowsTheWork()
    {
        QFETCH(bool, keys);
        Session s;
        threeMessages(s.server);
        s.server.quit();
        // Activating the window is needed for keyboard focus and Alt access keys to reach its
        // widgets.
        QApplication::setActiveWindow(s.window);
        QVERIFY(QTest::qWaitForWindowActive(s.window));
        // An access key presses its button a moment later, as a click would, briefly.
        const auto press = [&](const char *button, Qt::Key key) {
            // An access key clicks its button slightly later, so the spy waits up to 2000 ms for
            // exactly one click before the test settles.
            QSignalSpy clicked(s.button(button), &QPushButton::clicked);
            if (keys)
                QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            else
                QTest::mouseClick(s.button(button), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 2000);
            s.settle();
        };
        // Alt+C and Alt+O reach Connect and Disconnect through the same press path as the mouse
        // row, so both rows check the same focus results.
        press("cmdConnect", Qt::Key_C);
        QVERIFY2(s.connected(), qPrintable(s.log()));
        // After the listing, focus is on the list with row 0 current, so Down immediately moves to
        // row 1.
        QCOMPARE(QApplication::focusWidget(), s.list());
        QCOMPARE(s.currentRow(), 0);
        QCOMPARE(s.text("txtFrom"), QStringLiteral(" Ann <ann@example.org>"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(s.currentRow(), 1);

        press("cmdDC", Qt::Key_O);
        QVERIFY(s.disconnected());
        QVERIFY(s.server.scriptFinished());
        // After Disconnect, focus returns to Connect. The message names whichever widget has focus
        // instead, to help diagnose a failure.
        QVERIFY2(QApplication::focusWidget() == s.button("cmdConnect"),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
    }

    // The mailbox's questions and messages come up as message boxes, and the answer reaches it.
    void questionsComeAsMessageBoxes_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // box is the message box's title and text joined by ": ". It is matched as a prefix, so
        // long texts need only their start.
        QTest::addColumn<QString>("box");   // "title: text", or its beginning; {server} is the server's key
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
        QTest::addColumn<QStringList>("sent");
        // A refused STAT gets a plain box with no icon and no default button, and QUIT follows
        // STAT.
        QTest::newRow("STAT refused")
            << Question::StatRefused << QMessageBox::Ok << "Quillbox: STAT failure!" << QMessageBox::NoIcon
            << QMessageBox::NoButton
            << QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("PASS pw"),
                           QStringLiteral("STAT"), QStringLiteral("QUIT")};
        // A refused USER ends the log-in without PASS. The QUIT then goes unanswered, and
        // answering Yes closes the connection anyway.
        QTest::newRow("QUIT broken after a refusal, close anyway")
            << Question::QuitBroken << QMessageBox::Yes << "QUIT failure!: Attempt to close connection anyway?"
            << QMessageBox::Warning << QMessageBox::Yes
            << QStringList{QStringLiteral("CAPA"), QStringLiteral("USER ann"), QStringLiteral("QUIT")};
        // With the local policy refusing every address, the clear-text question comes up.
        // Answering No sends QUIT right after CAPA.
        QTest::newRow("password in the clear, No")
            << Question::PasswordInTheClear << QMessageBox::No
            << "Quillbox: The server {server} offers no encryption." << QMessageBox::Warning << QMessageBox::No
            << QStringList{QStringLiteral("CAPA"), QStringLiteral("QUIT")};
    }

    void questionsComeAsMessageBoxes()
    {
        QFETCH(Question, question);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, box);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QMessageBox::StandardButton, defaultButton);
        QFETCH(QStringList, sent);
        Session s;
        switch (question) {
        case Question::StatRefused:
            s.server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
                .reply(QStringLiteral("STAT"), QStringLiteral("-ERR busy"))
                .quit();
            break;
        case Question::QuitBroken:
            // The server takes the QUIT and then neither answers nor closes: the wait runs out of time.
            s.mailbox().setReplyTimeout(300);
            // The conversation script has the server take QUIT and then hold, neither replying nor
            // closing. The 300 ms timeout makes that wait run out quickly.
            s.server.conversation(QStringLiteral("S: +OK hi\nC: CAPA\nS: -ERR\nC: USER ann\nS: -ERR who?\nC: QUIT")).hold();
            break;
        case Question::PasswordInTheClear:
            s.mailbox().setLocalPeerPolicy([](const QHostAddress &) { return false; });
            // The greeting offers only USER, so the password could only be sent in the clear.
            s.server.greeting(QStringLiteral("+OK POP3 server ready"), {QStringLiteral("USER")}).quit();
            break;
        }
        // Created before Connect so it catches the box opened during the click. It answers with
        // the given button and records each box's text, icon and default button.
        MessageBoxAnswerer answerer(answer);
        s.click("cmdConnect");
        QCOMPARE(s.server.receivedLines(), sent);
        // Exactly one box is shown in every row, and every row ends with the buttons back in their
        // disconnected state.
        QCOMPARE(answerer.seen.size(), 1);
        const QString serverKey = QStringLiteral("127.0.0.1:%1").arg(s.server.port());
        QVERIFY2(answerer.seen.value(0).startsWith(box.replace(QStringLiteral("{server}"), serverKey)),
                 qPrintable(answerer.seen.value(0)));
        QCOMPARE(answerer.icons.value(0), icon);
        QCOMPARE(answerer.defaults.value(0), defaultButton);
        QVERIFY(s.buttons(true, false, false, false));
    }

    void closingTheWindowWhileConnectedSendsQuit()
    {
        Session s;
        threeMessages(s.server);
        s.server.quit();
        s.click("cmdConnect");
        // Closing while connected must still send QUIT before the window goes away.
        s.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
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
        // The window is closed while TOP 1 is held. QUIT must be the last line, and TOP 2 must
        // never be sent.
        QObject::connect(&s.server, &ScriptedPop3Server::holding, &s.server, [&] {
            s.window->close();
            s.server.release();
        });
        s.click("cmdConnect");
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        QCOMPARE(s.server.receivedLines().last(), QStringLiteral("QUIT"));
        QVERIFY(!s.server.receivedLines().contains(top(2)));
    }

    void closingTheWindowDuringASilentWaitClosesIt()
    {
        Session s;
        s.server.hold();   // no greeting
        // WhenReady closes the window once the client is connected and the greeting is awaited,
        // the same condition the silent-server test waits for.
        const WhenReady close([&] { return s.server.isClientConnected() && s.mailbox().isWaiting(); },
                              [&] { s.window->close(); });
        s.click("cmdConnect");
        QVERIFY(close.done());
        QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 5000);
        // The log's final line says the close did not wait for the server. Nothing was sent, and
        // the client drops the connection within 2000 ms.
        QVERIFY(s.log().endsWith(QStringLiteral("***Quillbox: Stopped: the connection was closed without waiting for the server")));
        QVERIFY(s.server.receivedLines().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!s.server.isClientConnected(), 2000);
    }
};

// A full application is used here because the tests drive a real window and its widgets.
QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
