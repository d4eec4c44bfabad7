// A background check against the scripted server: what it sends (never a DELE, TOP only for the
// messages not seen before), what it finds, and where it stops instead of asking anybody.
#include "support/jobwait.h"
#include "support/mailboxscripts.h"
#include "support/scriptedpop3server.h"

#include "account/rememberedanswers.h"
#include "mailbox/checkjob.h"
#include "mailbox/connection.h"
#include "stores/settingsstore.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Verdict = CheckJob::Verdict;
using Attention = CheckJob::Attention;

// The header of message n as "TOP n 0" gives it.
QStringList headerOf(const QString &from, const QString &subject)
{
    // Only From and Subject vary between tests; the Date line is fixed, so a new message's sender
    // and subject come from the two arguments alone.
    return {u"From: "_s + from, u"Subject: "_s + subject, u"Date: Mon, 7 Dec 2026 10:00:00 +0000"_s};
}

// Builds the remembered state in its unique-id form. The announced set defaults to empty, so most
// tests name only the ids already seen.
SeenMessages seenIds(const QList<QByteArray> &seen, const QSet<QByteArray> &announced = {})
{
    return {SeenMessages::Kind::UniqueIds, seen, announced};
}

// Members are built in declaration order, and each one needs the one before it: the temporary dir
// for the settings file path, the store for the remembered answers, and those answers for the
// connection. Reordering them would hand a constructor an unbuilt object.
struct Check {
    ScriptedPop3Server server;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"Quillbox.ini"_s)};
    RememberedAnswers answers{store};
    Connection connection{answers};
    // Filled in by the constructor once the server's port is known. Tests may then clear PW or
    // replace Server before calling run.
    modQuillbox account;
    // Set by run. The job is given the connection as its last constructor argument, and Check
    // never deletes it.
    CheckJob *job = nullptr;

    Check()
    {
        // qFatal ends the whole test process, so a broken fixture stops every test rather than
        // letting one fail later for an unrelated reason.
        if (!server.listen() || !dir.isValid())
            qFatal("the scripted server or the settings folder cannot be set up");
        // The address is written as "host:port" and uses the port that listen() picked, so
        // parallel runs do not clash.
        account = {u"127.0.0.1:%1"_s.arg(server.port()), u"ann"_s, u"pw"_s, true, 1};
        // Bounds each wait for a server reply, so a script that stops answering ends the check
        // instead of stalling the test.
        connection.session().setReplyTimeout(3000);
    }
    // Runs the check to its end; false when it did not end in time.
    bool run(const SeenMessages &seen)
    {
        // Every call builds a fresh job from the given seen state, so the previous job's results
        // are not reused.
        job = new CheckJob(connection, account, seen, &connection);
        job->start();
        // isFinished covers a job that already ended inside start(). Otherwise resultOf has to
        // produce a value, which the comment above ties to the job ending in time.
        return job->isFinished() || resultOf(job).has_value();
    }
    // The '|' join lets a whole conversation be compared as one string, e.g. "CAPA|USER ann|PASS
    // pw|UIDL|QUIT".
    QString sent() const { return server.receivedLines().join(u'|'); }
};
} // namespace

class tst_CheckJob : public QObject
{
    Q_OBJECT

private slots:
    // With an empty seen state, everything on the server becomes seen and nothing counts as new.
    // No TOP goes out, and seenChanged is true because the state grows from nothing to {aaa, bbb}.
    void firstCheckTakesWhatIsThereAsSeen()
    {
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s, u"2 bbb"_s}).quit();
        QVERIFY(c.run({}));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QVERIFY(c.job->firstCheck());
        QVERIFY(c.job->newMessages().isEmpty());
        QCOMPARE(c.job->seenNow(), seenIds({"aaa", "bbb"}));
        QVERIFY(c.job->seenChanged());
        QCOMPARE(c.sent(), u"CAPA|USER ann|PASS pw|UIDL|QUIT"_s);
        QVERIFY(c.server.errors().isEmpty());
    }

    // The same expectations must hold whether or not the greeting offers PIPELINING. The commands
    // and their order stay the same either way.
    void onlyNewMessagesHaveTheirHeaderRead_data()
    {
        QTest::addColumn<bool>("pipelining");
        QTest::newRow("one command at a time") << false;
        QTest::newRow("pipelined") << true;
    }

    void onlyNewMessagesHaveTheirHeaderRead()
    {
        QFETCH(bool, pipelining);
        Check c;
        c.server.greeting(u"+OK ready"_s, pipelining ? QStringList{u"PIPELINING"_s, u"UIDL"_s} : QStringList{u"UIDL"_s})
            .login(u"ann"_s, u"pw"_s)
            .replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s, u"2 bbb"_s, u"3 ccc"_s, u"4 ddd"_s})
            .replyMultiline(u"TOP 2 0"_s, u"+OK"_s, headerOf(u"=?UTF-8?Q?J=C3=BCrgen?= <j@example.org>"_s, u"Hello"_s))
            .replyMultiline(u"TOP 4 0"_s, u"+OK"_s, headerOf(u"<bob@example.org>"_s, u"=?UTF-8?B?R3LDvMOfZQ==?="_s))
            .quit();
        // The server holds aaa, bbb, ccc and ddd; aaa and ccc are already seen. Only bbb (message
        // 2) and ddd (message 4) are new, so only "TOP 2 0" and "TOP 4 0" go out. zzz is no longer
        // on the server.
        QVERIFY(c.run(seenIds({"aaa", "ccc", "zzz"})));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QVERIFY(!c.job->firstCheck());
        QCOMPARE(c.sent(), u"CAPA|USER ann|PASS pw|UIDL|TOP 2 0|TOP 4 0|QUIT"_s);
        const QList<NewMessage> found = c.job->newMessages();
        QCOMPARE(found.size(), 2);
        // number is the message number from the UIDL line ("2 bbb"), not the entry's index in the
        // found list.
        QCOMPARE(found[0].number, 2);
        QCOMPARE(found[0].uniqueId, QByteArray("bbb"));
        QVERIFY(found[0].headerRead);
        QCOMPARE(found[0].sender, u"Jürgen"_s);
        QCOMPARE(found[0].subject, u"Hello"_s);
        QCOMPARE(found[1].sender, u"bob@example.org"_s);
        QCOMPARE(found[1].subject, u"Grüße"_s);
        // What is gone from the server is forgotten; what was announced is kept.
        QCOMPARE(c.job->seenNow(), seenIds({"aaa", "bbb", "ccc", "ddd"}, {"bbb", "ddd"}));
    }

    // bbb was announced earlier but never seen, so it is not new again and gets no TOP. "gone" is
    // missing from the server, so seenNow drops it from the announced set.
    void announcedMessagesAreNotAnnouncedAgain()
    {
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s, u"2 bbb"_s}).quit();
        QVERIFY(c.run(seenIds({"aaa"}, {"bbb", "gone"})));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QVERIFY(c.job->newMessages().isEmpty());
        QCOMPARE(c.sent(), u"CAPA|USER ann|PASS pw|UIDL|QUIT"_s);
        QCOMPARE(c.job->seenNow(), seenIds({"aaa", "bbb"}, {"bbb"}));
    }

    // The server holds exactly what was seen, so the job reports Checked but no change.
    void nothingNewChangesNothing()
    {
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s}).quit();
        QVERIFY(c.run(seenIds({"aaa"})));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QVERIFY(!c.job->seenChanged());
    }

    // Ids that cannot find their message for certain are passed over.
    void doubtfulIdsArePassedOver()
    {
        // Messages 2 and 3 share the id "same", so neither can be tied to one message. Both are
        // left out of the new messages and of seenNow. Only message 4 is new and gets a TOP.
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s)
            .replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s, u"2 same"_s, u"3 same"_s, u"4 ddd"_s})
            .replyMultiline(u"TOP 4 0"_s, u"+OK"_s, headerOf(u"Ann <ann@example.org>"_s, u"Four"_s))
            .quit();
        QVERIFY(c.run(seenIds({"aaa"})));
        QCOMPARE(c.job->newMessages().size(), 1);
        QCOMPARE(c.job->newMessages()[0].number, 4);
        QCOMPARE(c.job->seenNow().seen, (QList<QByteArray>{"aaa", "ddd"}));
    }

    // A refused header still counts the message, without sender or subject.
    void aRefusedHeaderIsCounted()
    {
        // "TOP 2 0" is refused, yet message 2 is still listed as new, with headerRead false. The
        // verdict stays Checked.
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s)
            .replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s, u"2 bbb"_s})
            .reply(u"TOP 2 0"_s, u"-ERR no such message"_s)
            .quit();
        QVERIFY(c.run(seenIds({"aaa"})));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QCOMPARE(c.job->newMessages().size(), 1);
        QVERIFY(!c.job->newMessages()[0].headerRead);
    }

    // UIDL is refused, so the job falls back to LIST and compares sizes kept as strings.
    // Remembered {120, 200, 300} against the server's {120, 300, 450} leaves only message 3 (450)
    // new. 200 is forgotten.
    void withoutUniqueIdsBySizes()
    {
        Check c;
        c.server.greeting().login(u"ann"_s, u"pw"_s)
            .reply(u"UIDL"_s, u"-ERR unknown command"_s)
            .replyMultiline(u"LIST"_s, u"+OK 3 messages"_s, {u"1 120"_s, u"2 300"_s, u"3 450"_s})
            .replyMultiline(u"TOP 3 0"_s, u"+OK"_s, headerOf(u"Cy <cy@example.org>"_s, u"Third"_s))
            .quit();
        QVERIFY(c.run({SeenMessages::Kind::Sizes, {"120", "200", "300"}, {}}));
        QCOMPARE(c.job->verdict(), Verdict::Checked);
        QCOMPARE(c.sent(), u"CAPA|USER ann|PASS pw|UIDL|LIST|TOP 3 0|QUIT"_s);
        QCOMPARE(c.job->newMessages().size(), 1);
        QCOMPARE(c.job->newMessages()[0].subject, u"Third"_s);
        QCOMPARE(c.job->seenNow(), (SeenMessages{SeenMessages::Kind::Sizes, {"120", "300", "450"}, {}}));
    }

    // Only so many headers are read in one check; the rest are counted.
    void manyNewMessages()
    {
        // Uses seen {"old"} rather than an empty state, since an empty state would make this a
        // first check where nothing is new. All HeadersRead + 5 messages are new, and TOP is
        // scripted only for the first HeadersRead of them.
        Check c;
        QStringList ids;
        for (int n = 1; n <= CheckJob::HeadersRead + 5; ++n)
            ids << u"%1 id%1"_s.arg(n);
        c.server.greeting().login(u"ann"_s, u"pw"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, ids);
        for (int n = 1; n <= CheckJob::HeadersRead; ++n)
            c.server.replyMultiline(u"TOP %1 0"_s.arg(n), u"+OK"_s, headerOf(u"a@example.org"_s, u"S%1"_s.arg(n)));
        c.server.quit();
        QVERIFY(c.run(seenIds({"old"})));
        QCOMPARE(c.job->newMessages().size(), CheckJob::HeadersRead + 5);
        // The boundary falls exactly at HeadersRead: the last entry with a header read sits at
        // index HeadersRead - 1, and the next has none.
        QVERIFY(c.job->newMessages()[CheckJob::HeadersRead - 1].headerRead);
        QVERIFY(!c.job->newMessages()[CheckJob::HeadersRead].headerRead);
        QVERIFY(c.server.errors().isEmpty());
    }

    // Verdict and Attention are stored as int, so the columns need no registered enum types.
    // "sent" is the expected '|'-joined conversation.
    void stopsInsteadOfAsking_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("attention");
        QTest::addColumn<QString>("sent");
        // With no password, nothing reaches the server, not even CAPA.
        QTest::newRow("no password remembered") << "no password" << int(Verdict::NeedsAttention)
                                                << int(Attention::NoPassword) << "";
        // The job stops after CAPA and goes straight to QUIT, so the password is never sent.
        QTest::newRow("password in the clear") << "clear" << int(Verdict::NeedsAttention)
                                               << int(Attention::PasswordInTheClear) << "CAPA|QUIT";
        QTest::newRow("log-in refused") << "refused" << int(Verdict::NeedsAttention) << int(Attention::LoginRefused)
                                        << "CAPA|USER ann|PASS pw|QUIT";
        // An in-use mailbox is its own verdict and needs no attention. The reason text is checked
        // for every row except this one.
        QTest::newRow("in use") << "in use" << int(Verdict::InUse) << int(Attention::None)
                                << "CAPA|USER ann|PASS pw|QUIT";
        QTest::newRow("a passing problem") << "temp" << int(Verdict::Failed) << int(Attention::None)
                                           << "CAPA|USER ann|PASS pw|QUIT";
    }

    void stopsInsteadOfAsking()
    {
        QFETCH(QString, why);
        QFETCH(int, verdict);
        QFETCH(int, attention);
        QFETCH(QString, sent);
        Check c;
        // Removes the password from the account before the job sees it.
        if (why == u"no password")
            c.account.PW.clear();
        if (why == u"clear") {
            // As a server elsewhere: the password would go out in the clear.
            c.connection.session().setLocalPeerPolicy([](const QHostAddress &) { return false; });
            c.server.greeting().quit();
        }
        // Maps each refusal row to its reply to PASS. Only the row matching "why" scripts the
        // server, so the other rows leave it without those steps.
        const QString refusals[][2] = {{u"refused"_s, u"-ERR [AUTH] Authentication failed."_s},
                                       {u"in use"_s, u"-ERR [IN-USE] Mailbox is locked by another session"_s},
                                       {u"temp"_s, u"-ERR [SYS/TEMP] Try again later"_s}};
        for (const auto &refusal : refusals) {
            if (why == refusal[0])
                c.server.greeting().reply(u"USER ann"_s, u"+OK"_s).reply(u"PASS pw"_s, refusal[1]).quit();
        }
        QVERIFY(c.run({}));
        QCOMPARE(int(c.job->verdict()), verdict);
        QCOMPARE(int(c.job->attention()), attention);
        QCOMPARE(c.sent(), sent);
        // Whatever stopped the check, the connection ends disconnected, and seenChanged stays
        // false.
        QCOMPARE(c.connection.state(), MailboxState::Disconnected);
        if (verdict != int(Verdict::InUse))
            QVERIFY(!c.job->reason().isEmpty());
        QVERIFY(!c.job->seenChanged());
        // Nothing was agreed to on the person's behalf.
        QVERIFY(!c.answers.holds(RememberedAnswers::Question::SendPasswordInTheClear, c.account.Server, u"allowed"_s));
    }

    // Assumes nothing listens on port 1 on the loopback address, so connecting fails and the job
    // ends Failed with a reason.
    void aServerThatIsNotThereFails()
    {
        Check c;
        c.account.Server = u"127.0.0.1:1"_s;
        QVERIFY(c.run({}));
        QCOMPARE(c.job->verdict(), Verdict::Failed);
        QVERIFY(!c.job->reason().isEmpty());
    }
};

// The job has no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_CheckJob)
#include "tst_checkjob.moc"
