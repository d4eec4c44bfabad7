// The session alone, against the scripted server: replies cut anywhere on the way, pipelined
// replies handed back in order, commands held back for a server that takes one at a time, bodies
// decoded across deliveries, and the ways a conversation ends.
#include "support/scriptedpop3server.h"

#include "session/pop3session.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The session and its server, with every piece the session logs. The session waits for nobody;
// the test does: each command's reply is kept when it comes, and next() waits for the oldest one,
// so that a test reads like the conversation.
struct Conversation {
    static constexpr int waitMs = 10000;

    ScriptedPop3Server server;
    Pop3Session session;
    QStringList log;
    QObject receiver;
    QList<std::shared_ptr<std::optional<Pop3Reply>>> replies;   // in the order the commands went out
    QStringList answeredInOrder;                                // their command lines, as answered

    Conversation()
    {
        if (!server.listen())
            qFatal("the scripted server cannot listen");
        // Long enough that only the path under test can end a wait.
        session.setReplyTimeout(5000);
        QObject::connect(&session, &Pop3Session::logged, &session,
                         [this](const QString &piece) { log << piece; });
    }

    QString address() const { return u"127.0.0.1:%1"_s.arg(server.port()); }

    Pop3Session::ReplyHandler keeper()
    {
        auto slot = std::make_shared<std::optional<Pop3Reply>>();
        replies << slot;
        return [this, slot](const Pop3Reply &reply) {
            *slot = reply;
            answeredInOrder << reply.commandLine;
        };
    }
    void open() { session.open(address(), &receiver, keeper()); }
    void send(Pop3Command command, const QString &line, Pop3Session::Shape shape)
    {
        session.send({command, line, shape}, &receiver, keeper());
    }
    void quit() { session.quit(&receiver, keeper()); }
    // The reply to the oldest command not yet taken; a broken one when none comes in time.
    Pop3Reply next()
    {
        if (replies.isEmpty() || !QTest::qWaitFor([&] { return replies.first()->has_value(); }, waitMs))
            return {};
        return replies.takeFirst()->value();
    }
    Pop3Reply exchange(Pop3Command command, const QString &line, Pop3Session::Shape shape)
    {
        send(command, line, shape);
        return next();
    }
    qsizetype unanswered() const
    {
        return std::count_if(replies.cbegin(), replies.cend(), [](const auto &slot) { return !slot->has_value(); });
    }

    // The server sends each piece only once the session has read the one before, so every piece
    // is a delivery of its own. Returns the spy that counts the deliveries.
    std::unique_ptr<QSignalSpy> deliverSeparately(const QList<QByteArray> &pieces)
    {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                server.hold();
            server.send(pieces[i]);
        }
        QObject::connect(&session.socket(), &SocketControl::DataArrival, &server,
                         &ScriptedPop3Server::release);
        return std::make_unique<QSignalSpy>(&session.socket(), &SocketControl::DataArrival);
    }

    // Greeted, with the log of the greeting cleared.
    bool greeted()
    {
        server.sendLine(u"+OK ready"_s);
        open();
        const bool ok = next().ok();
        log.clear();
        answeredInOrder.clear();
        return ok;
    }
};

QList<QByteArray> piecesOf(const QByteArray &bytes, qsizetype size)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces << bytes.mid(at, size);
    return pieces;
}

enum class Phase { Greeting, Body };
// When the replies to the commands in flight arrive, against the QUIT behind them.
enum class Arrival { BeforeQuit, WithFarewell, OneByOne };

} // namespace

Q_DECLARE_METATYPE(Pop3Reply::Outcome)
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Arrival)

class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    void statusLineInPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<Pop3Reply::Outcome>("outcome");
        QTest::newRow("two bytes at a time")
            << piecesOf("+OK POP3 ready\r\n", 2) << Pop3Reply::Outcome::Ok;
        QTest::newRow("+OK apart from its line end")
            << QList<QByteArray>{"+OK", "\r\n"} << Pop3Reply::Outcome::Ok;
        QTest::newRow("CR apart from LF") << QList<QByteArray>{"+OK hi\r", "\n"} << Pop3Reply::Outcome::Ok;
        QTest::newRow("-ERR in pieces")
            << QList<QByteArray>{"-", "ERR", " go away\r\n"} << Pop3Reply::Outcome::Refused;
        // Only the line end decides: "+OK" alone is no "+OK" until the next byte is known.
        QTest::newRow("+OK then AY") << QList<QByteArray>{"+OK", "AY\r\n"} << Pop3Reply::Outcome::Refused;
    }

    void statusLineInPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(Pop3Reply::Outcome, outcome);
        Conversation c;
        const auto deliveries = c.deliverSeparately(pieces);
        const QByteArray line = pieces.join();

        c.open();
        const Pop3Reply greeting = c.next();
        QCOMPARE(deliveries->count(), pieces.size());
        QCOMPARE(greeting.outcome, outcome);
        QCOMPARE(greeting.statusLine, QString::fromLatin1(line.chopped(2)));
        QCOMPARE(c.log, QStringList{QString::fromLatin1(line)});
        QVERIFY(c.session.isConnected());
    }

    void pipelinedRepliesComeBackInOrder_data()
    {
        QTest::addColumn<qsizetype>("pieceSize");
        QTest::newRow("one block") << qsizetype(0);
        QTest::newRow("five bytes at a time") << qsizetype(5);
        QTest::newRow("one byte at a time") << qsizetype(1);
    }

    void pipelinedRepliesComeBackInOrder()
    {
        QFETCH(qsizetype, pieceSize);
        Conversation c;
        QVERIFY(c.greeted());
        const QByteArray top1 = ScriptedPop3Server::multiline(u"+OK 120 octets"_s,
                                                              {u"Subject: one"_s, u""_s, u".dot"_s});
        const QByteArray top3 = ScriptedPop3Server::multiline(u"+OK"_s, {u"Subject: three"_s});
        const QByteArray block = "+OK 3 360\r\n" + top1 + "-ERR no such message\r\n" + top3 + "+OK\r\n";
        // Every command is in before any reply goes out.
        c.server.expect(u"STAT"_s).expect(u"TOP 1 1"_s).expect(u"TOP 2 1"_s).expect(u"TOP 3 1"_s)
            .expect(u"RSET"_s);
        const auto deliveries = c.deliverSeparately(pieceSize > 0 ? piecesOf(block, pieceSize)
                                                                  : QList<QByteArray>{block});

        using Shape = Pop3Session::Shape;
        c.session.setPipelining(true);
        c.send(Pop3Command::Stat, u"STAT"_s, Shape::Status);
        for (int n = 1; n <= 3; ++n)
            c.send(Pop3Command::Top, u"TOP %1 1"_s.arg(n), Shape::Multiline);
        c.send(Pop3Command::Rset, u"RSET"_s, Shape::Status);
        QCOMPARE(c.unanswered(), 5);

        const Pop3Reply stat = c.next();
        const Pop3Reply first = c.next();
        const Pop3Reply second = c.next();
        const Pop3Reply third = c.next();
        const Pop3Reply rset = c.next();
        QCOMPARE(c.server.receivedLines().mid(0, 5),
                 (QStringList{u"STAT"_s, u"TOP 1 1"_s, u"TOP 2 1"_s, u"TOP 3 1"_s, u"RSET"_s}));
        if (pieceSize > 0)
            QCOMPARE(deliveries->count(), (block.size() + pieceSize - 1) / pieceSize);
        QCOMPARE(stat.statusLine, u"+OK 3 360"_s);
        QCOMPARE(first.commandLine, u"TOP 1 1"_s);
        QCOMPARE(first.bytes, top1);
        QCOMPARE(second.commandLine, u"TOP 2 1"_s);
        QCOMPARE(second.outcome, Pop3Reply::Outcome::Refused);
        QCOMPARE(second.statusLine, u"-ERR no such message"_s);
        QCOMPARE(third.bytes, top3);
        QCOMPARE(rset.commandLine, u"RSET"_s);
        QVERIFY(rset.ok());
        QCOMPARE(c.log, (QStringList{u"+OK 3 360\r\n"_s, u"-ERR no such message\r\n"_s, u"+OK\r\n"_s}));
        QVERIFY(!c.session.isWaiting());
        QCOMPARE(c.session.bytesUnread(), 0);
    }

    // A server that takes one command at a time gets each only once the reply before it is in;
    // one that pipelines gets them all at once. A command sent next goes before those held back,
    // and a withdrawn one never goes out.
    void commandsHeldBackOrLetThrough_data()
    {
        QTest::addColumn<bool>("pipelining");
        QTest::newRow("one at a time") << false;
        QTest::newRow("pipelined") << true;
    }

    void commandsHeldBackOrLetThrough()
    {
        QFETCH(bool, pipelining);
        Conversation c;
        QVERIFY(c.greeted());
        c.session.setPipelining(pipelining);
        using Shape = Pop3Session::Shape;
        const QStringList sentFirst = pipelining ? QStringList{u"STAT"_s, u"TOP 1 1"_s, u"TOP 2 1"_s, u"LIST"_s}
                                                 : QStringList{u"STAT"_s};
        for (const QString &line : sentFirst)
            c.server.expect(line);
        c.server.hold().sendLine(u"+OK 2 200"_s);
        if (pipelining) {
            c.server.send(ScriptedPop3Server::multiline(u"+OK"_s, {u"Subject: one"_s}))
                .send(ScriptedPop3Server::multiline(u"+OK"_s, {u"Subject: two"_s}))
                .send(ScriptedPop3Server::multiline(u"+OK"_s, {u"1 100"_s, u"2 100"_s}));
        } else {
            c.server.replyMultiline(u"LIST"_s, u"+OK"_s, {u"1 100"_s, u"2 100"_s})
                .replyMultiline(u"TOP 1 1"_s, u"+OK"_s, {u"Subject: one"_s});
        }
        QObject withdrawn;
        c.send(Pop3Command::Stat, u"STAT"_s, Shape::Status);
        c.send(Pop3Command::Top, u"TOP 1 1"_s, Shape::Multiline);
        c.session.send({Pop3Command::Top, u"TOP 2 1"_s, Shape::Multiline}, &withdrawn, [](const Pop3Reply &) {});
        c.session.sendNext({Pop3Command::List, u"LIST"_s, Shape::Multiline}, &c.receiver, c.keeper());
        QCOMPARE(c.session.withdraw(&withdrawn), pipelining ? 0 : 1);
        QTRY_VERIFY_WITH_TIMEOUT(c.server.isHolding(), Conversation::waitMs);
        QTest::qWait(100);   // time for anything sent ahead to arrive
        QCOMPARE(c.server.receivedLines(), sentFirst);

        c.server.release();
        QCOMPARE(c.next().statusLine, u"+OK 2 200"_s);
        QVERIFY(c.next().ok());
        QVERIFY(c.next().ok());
        // The replies come back in the order the commands went out.
        const QStringList answered = pipelining ? QStringList{u"STAT"_s, u"TOP 1 1"_s, u"LIST"_s}
                                                : QStringList{u"STAT"_s, u"LIST"_s, u"TOP 1 1"_s};
        QCOMPARE(c.answeredInOrder, answered);
        QVERIFY(c.server.scriptFinished());
        QVERIFY2(c.server.errors().isEmpty(), qPrintable(c.server.errors().join(u'\n')));
    }

    // The closing line is found wherever the deliveries cut it, and nothing of the next reply is
    // taken for the end of this one.
    void closingLineAcrossDeliveries_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("topReply");
        const QByteArray reply = "+OK\r\nSubject: x\r\n.\r\n";
        QTest::newRow("dot apart from its line end")
            << QList<QByteArray>{"+OK\r\nSubject: x\r\n.", "\r\n+OK next\r\n"} << reply;
        QTest::newRow("line end apart from the dot")
            << QList<QByteArray>{"+OK\r\nSubject: x\r\n", ".\r\n+OK next\r\n"} << reply;
        QTest::newRow("CR apart from LF before the dot")
            << QList<QByteArray>{"+OK\r\nSubject: x\r", "\n.\r\n+OK next\r\n"} << reply;
        QTest::newRow("CR apart from LF after the dot")
            << QList<QByteArray>{"+OK\r\nSubject: x\r\n.\r", "\n+OK next\r\n"} << reply;
        QTest::newRow("every byte apart") << piecesOf(reply + "+OK next\r\n", 1) << reply;
        QTest::newRow("empty reply, closing line apart from the status line")
            << QList<QByteArray>{"+OK\r\n", ".\r\n", "+OK next\r\n"} << QByteArray("+OK\r\n.\r\n");
        // A stuffed dot: the line that follows begins with "..", which is no end.
        QTest::newRow("stuffed dot apart from its line")
            << QList<QByteArray>{"+OK\r\n.", ".x\r\n.\r\n+OK next\r\n"} << QByteArray("+OK\r\n..x\r\n.\r\n");
    }

    void closingLineAcrossDeliveries()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, topReply);
        Conversation c;
        QVERIFY(c.greeted());
        c.server.expect(u"TOP 1 1"_s).expect(u"RSET"_s);
        const auto deliveries = c.deliverSeparately(pieces);
        c.session.setPipelining(true);
        c.send(Pop3Command::Top, u"TOP 1 1"_s, Pop3Session::Shape::Multiline);
        c.send(Pop3Command::Rset, u"RSET"_s, Pop3Session::Shape::Status);
        const Pop3Reply top = c.next();
        const Pop3Reply rset = c.next();
        QCOMPARE(deliveries->count(), pieces.size());
        QCOMPARE(top.bytes, topReply);
        QCOMPARE(rset.statusLine, u"+OK next"_s);
    }

    void bodyDecodedAcrossDeliveries_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("two-byte character split") << QList<QByteArray>{
            "+OK 30 octets\r\nSubject: caf\xC3", "\xA9\r\n\r\ncaf\xC3\xA9 cr\xC3\xA8me\r\n.\r\n"};
        QTest::newRow("four-byte character split in three") << QList<QByteArray>{
            "+OK\r\nSubject: mail \xF0", "\x9F\x93", "\xA7 here\r\n.\r\n"};
    }

    void bodyDecodedAcrossDeliveries()
    {
        QFETCH(QList<QByteArray>, pieces);
        Conversation c;
        QVERIFY(c.greeted());
        c.server.expect(u"RETR 1"_s);
        const auto deliveries = c.deliverSeparately(pieces);
        const Pop3Reply body = c.exchange(Pop3Command::Retr, u"RETR 1"_s, Pop3Session::Shape::Text);
        QCOMPARE(deliveries->count(), pieces.size());
        QVERIFY(body.ok());
        QCOMPARE(body.text, QString::fromUtf8(pieces.join()));
        QVERIFY(!body.text.contains(QChar::ReplacementCharacter));
    }

    // A Stop lets the reply awaited finish within a short grace, else drops the connection with
    // one line in the log.
    void stopDuringAWait_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("replyWithinGrace");
        QTest::newRow("silent greeting") << Phase::Greeting << false;
        QTest::newRow("greeting within the grace") << Phase::Greeting << true;
        QTest::newRow("long body that stalls") << Phase::Body << false;
        QTest::newRow("long body that ends within the grace") << Phase::Body << true;
    }

    void stopDuringAWait()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, replyWithinGrace);
        Conversation c;
        const QByteArray bodyStart = "+OK 2000000 octets\r\n" + QByteArray(100000, 'a');
        const QByteArray bodyEnd = "\r\n.\r\n";
        if (phase == Phase::Body) {
            QVERIFY(c.greeted());
            c.server.expect(u"RETR 1"_s).send(bodyStart).hold().send(bodyEnd);
        } else {
            c.server.hold().sendLine(u"+OK late"_s);
        }
        c.server.quit();
        bool bodyArriving = false;
        connect(&c.session, &Pop3Session::progress, this, [&] { bodyArriving = true; });
        // The Stop comes while the session waits, and in a body only once it has begun.
        QTimer stopper;
        stopper.setInterval(10);
        connect(&stopper, &QTimer::timeout, this, [&] {
            if (!c.server.isHolding() || !c.server.isClientConnected() || !c.session.isWaiting()
                || (phase == Phase::Body && !bodyArriving))
                return;
            stopper.stop();
            c.session.stop();
            if (replyWithinGrace)
                c.server.release();
        });
        stopper.start();

        if (phase == Phase::Body)
            c.send(Pop3Command::Retr, u"RETR 1"_s, Pop3Session::Shape::Text);
        else
            c.open();
        const Pop3Reply reply = c.next();
        QVERIFY(!stopper.isActive());
        QVERIFY(c.session.stopRequested());
        if (replyWithinGrace) {
            QVERIFY(reply.ok());
            if (phase == Phase::Body)
                QCOMPARE(reply.text.size(), bodyStart.size() + bodyEnd.size());
            QVERIFY(c.session.isConnected());
            // The conversation then ends with its farewell, in the same short grace.
            c.quit();
            QVERIFY(c.next().ok());
            QCOMPARE(c.server.receivedLines().last(), u"QUIT"_s);
            QVERIFY(c.server.scriptFinished());
        } else {
            QVERIFY(reply.broken());
            QVERIFY(reply.text.isEmpty());
            QCOMPARE(c.log, QStringList{u"***Quillbox: Stopped: the connection was closed without waiting for the server"_s});
            QVERIFY(!c.session.isConnected());
            QTRY_VERIFY_WITH_TIMEOUT(!c.server.isClientConnected(), 2000);
            QVERIFY(!c.server.receivedLines().contains(u"QUIT"_s));
        }
    }

    // QUIT goes out behind the commands in flight; their replies are read and dropped without a
    // line in the log, and the farewell is the reply to QUIT.
    void quitDrainsRepliesInFlight_data()
    {
        QTest::addColumn<Arrival>("arrival");
        QTest::newRow("replies in before QUIT") << Arrival::BeforeQuit;
        QTest::newRow("replies in one block with the farewell") << Arrival::WithFarewell;
        QTest::newRow("replies one by one") << Arrival::OneByOne;
    }

    void quitDrainsRepliesInFlight()
    {
        QFETCH(Arrival, arrival);
        Conversation c;
        QVERIFY(c.greeted());
        const QByteArray replies = ScriptedPop3Server::multiline(u"+OK"_s, {u"Subject: one"_s})
            + "-ERR no such message\r\n+OK\r\n";
        c.server.expect(u"TOP 1 1"_s).expect(u"TOP 2 1"_s).expect(u"RSET"_s);
        switch (arrival) {
        case Arrival::BeforeQuit:
            c.server.send(replies).reply(u"QUIT"_s, u"+OK Bye"_s);
            break;
        case Arrival::WithFarewell:
            c.server.expect(u"QUIT"_s).send(replies + "+OK Bye\r\n");
            break;
        case Arrival::OneByOne:
            c.server.expect(u"QUIT"_s)
                .sendChunks({{replies.left(20), 50}, {replies.mid(20), 50}, {"+OK Bye\r\n", 50}});
            break;
        }
        c.server.closeConnection();
        c.session.setPipelining(true);
        QObject dropped;
        using Shape = Pop3Session::Shape;
        // Whoever sent these hears nothing: their replies are read only to reach the farewell.
        int answered = 0;
        for (const QString &line : {u"TOP 1 1"_s, u"TOP 2 1"_s})
            c.session.send({Pop3Command::Top, line, Shape::Multiline}, &dropped, [&](const Pop3Reply &) { ++answered; });
        c.session.send({Pop3Command::Rset, u"RSET"_s, Shape::Status}, &dropped, [&](const Pop3Reply &) { ++answered; });
        // Replies in before QUIT went out were answered as usual.
        const bool before = arrival == Arrival::BeforeQuit;
        if (before)
            QTRY_COMPARE_WITH_TIMEOUT(answered, 3, 2000);

        c.quit();
        const Pop3Reply farewell = c.next();
        QCOMPARE(c.server.receivedLines(),
                 (QStringList{u"TOP 1 1"_s, u"TOP 2 1"_s, u"RSET"_s, u"QUIT"_s}));
        QCOMPARE(farewell.command, Pop3Command::Quit);
        QCOMPARE(farewell.statusLine, u"+OK Bye"_s);
        const QStringList logged = before ? QStringList{u"-ERR no such message\r\n"_s, u"+OK\r\n"_s, u"+OK Bye\r\n"_s}
                                          : QStringList{u"+OK Bye\r\n"_s};
        QCOMPARE(c.log, logged);
        QCOMPARE(answered, before ? 3 : 0);
        QVERIFY(!c.session.isWaiting());
        QVERIFY(!c.session.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(c.server.scriptFinished(), 2000);
        QVERIFY2(c.server.errors().isEmpty(), qPrintable(c.server.errors().join(u'\n')));
    }

    // A multi-line reply past the cap keeps only its beginning, says so once when it is taken, and
    // the reply after it is read as usual.
    void longReplyIsCut()
    {
        Conversation c;
        QVERIFY(c.greeted());
        const QStringList filler(1300, QString(4000, u'y'));
        c.server.replyMultiline(u"TOP 1 1"_s, u"+OK"_s, QStringList{u"Subject: big"_s} + filler)
            .reply(u"RSET"_s, u"+OK"_s);
        const Pop3Reply top = c.exchange(Pop3Command::Top, u"TOP 1 1"_s, Pop3Session::Shape::Multiline);
        const Pop3Reply rset = c.exchange(Pop3Command::Rset, u"RSET"_s, Pop3Session::Shape::Status);
        QVERIFY(top.ok());
        QVERIFY(top.cut);
        QCOMPARE(top.bytes.size(), Pop3Session::MultilineCap);
        QVERIFY(top.bytes.startsWith("+OK\r\nSubject: big\r\n"));
        QCOMPARE(rset.statusLine, u"+OK"_s);
        QCOMPARE(c.log, (QStringList{u"***Quillbox: The reply to TOP 1 1 is longer than 4 MB; only its beginning is kept"_s,
                                     u"+OK\r\n"_s}));
    }

    // Over TLS the farewell and the server's close can come in one read, and then the close is
    // reported before the wait for the farewell has returned. That close is the one asked for.
    void closeReportedWithTheFarewell()
    {
        Conversation c;
        QVERIFY(c.greeted());
        c.server.reply(u"QUIT"_s, u"+OK Bye"_s);
        connect(&c.session.socket(), &SocketControl::DataArrival, &c.session,
                [&c] { emit c.session.socket().Closed(); });
        c.quit();
        const Pop3Reply farewell = c.next();
        QCOMPARE(c.server.receivedLines(), QStringList{u"QUIT"_s});
        QVERIFY(farewell.ok());
        QCOMPARE(c.log, QStringList{u"+OK Bye\r\n"_s});
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
