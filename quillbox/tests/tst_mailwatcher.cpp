// The watcher without a window: accounts on real Dovecots checked beside the window's own
// connection, mail delivered between two checks, a restart on the same files, and, against the
// scripted server, a server that holds the mailbox and accounts that need attention.
#include "dovecot/dovecotserver.h"
#include "support/jobwait.h"
#include "support/memorysecretstore.h"
#include "support/recordingquestions.h"
#include "support/scriptedpop3server.h"
#include "support/testcertificates.h"
#include "support/testmessage.h"

#include "account/accounts.h"
#include "account/accountsettings.h"
#include "mailbox/mailbox.h"
#include "mailbox/messagetable.h"
#include "stores/settingsstore.h"
#include "watch/mailwatcher.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int CheckLimitMs = 20000;

TestMessage message(const QString &from, const QString &subject)
{
    return {from, u"Mon, 1 Jan 2024 10:00:00 +0000"_s, {subject}, {u"Hello."_s}};
}

// The settings, secrets and seen ids of one run of the program, and a watcher on them. What the
// watcher tells is kept as lines, in order: "checked Account1", "new Account2 Ann: Lunch",
// "attention Account1", "failed Account1".
struct Watching {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"Quillbox.ini"_s)};
    MemorySecretStore secrets;
    Accounts accounts{store, secrets};
    std::unique_ptr<MailWatcher> watcher;
    QStringList told;
    QList<NewMessage> lastFound;
    Accounts::Notices notices;

    Watching() { restart(); }

    // A new watcher on the same files, as after a restart of the program.
    void restart()
    {
        watcher = std::make_unique<MailWatcher>(accounts);
        watcher->setReplyTimeout(5000);
        told.clear();
        QObject::connect(watcher.get(), &MailWatcher::checked, [this](const QString &key) { told << u"checked "_s + key; });
        QObject::connect(watcher.get(), &MailWatcher::newMail, [this](const QString &key, const QList<NewMessage> &found) {
            lastFound = found;
            QString line = u"new "_s + key;
            for (const NewMessage &m : found)
                line += u" "_s + m.sender + u": "_s + m.subject;
            told << line;
        });
        QObject::connect(watcher.get(), &MailWatcher::needsAttention,
                         [this](const QString &key, const QString &) { told << u"attention "_s + key; });
        QObject::connect(watcher.get(), &MailWatcher::checkFailed, [this](const QString &key, const QString &reason) {
            told << u"failed "_s + key + u" "_s + reason;
        });
    }
    // An account saved as the Settings page saves it, watched, its password remembered.
    QString watch(const QString &key, const QString &server, const QString &id, const QString &password)
    {
        Account account = accounts.load(key, {}, notices);
        account.login = {server, id, password, true, 1};
        account.watched = true;
        accounts.save(account, notices);
        return key;
    }
    // Every account loaded as the program loads them at start, handed to the watcher.
    void start()
    {
        QList<Account> list;
        for (const QString &key : accounts.keys())
            list << accounts.load(key, {}, notices);
        watcher->setAccounts(list);
    }
    // Waits until the watcher has told `count` more things than `before`.
    bool waitForTold(qsizetype count) { return QTest::qWaitFor([&] { return told.size() >= count; }, CheckLimitMs); }
    bool idle()
    {
        return QTest::qWaitFor([this] {
            for (const QString &key : watcher->watched()) {
                if (watcher->isChecking(key))
                    return false;
            }
            return true;
        }, CheckLimitMs);
    }
};

QString address(const DovecotServer &server)
{
    return u"127.0.0.1:%1"_s.arg(server.port());
}

} // namespace

class tst_MailWatcher : public QObject
{
    Q_OBJECT

private slots:
    // Two accounts on two Dovecots, and the window's own connection to the first open throughout.
    void twoAccountsBesideTheWindowsConnection()
    {
        DovecotServer first;
        DovecotServer second;
        first.addMessage(message(u"Ann <ann@example.org>"_s, u"Already there"_s).rfc822());
        second.addMessage(message(u"Bob <bob@example.org>"_s, u"Also there"_s).rfc822());
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        QVERIFY2(second.start(), qPrintable(second.errorString()));

        // The window's mailbox, connected to the first account.
        QTemporaryDir windowDir;
        SettingsStore windowStore(windowDir.filePath(u"window.ini"_s));
        RememberedAnswers windowAnswers(windowStore);
        RecordingQuestions questions;
        Mailbox window(windowAnswers);
        window.setQuestions(&questions);
        QVERIFY(succeeded(window.open({address(first), first.user(), first.password(), true, 0})));
        QCOMPARE(window.state(), MailboxState::Ready);

        Watching w;
        w.watch(u"Account1"_s, address(first), first.user(), first.password());
        w.watch(w.accounts.add(w.notices), address(second), second.user(), second.password());
        w.start();
        QVERIFY(w.waitForTold(2));
        QVERIFY(w.idle());
        // The first check announces nothing: what is there is taken as seen.
        QCOMPARE(w.told, (QStringList{u"checked Account1"_s, u"checked Account2"_s}));
        QVERIFY(QFile::exists(w.accounts.seenIdsPath(u"Account2"_s)));

        second.addMessage(message(u"=?UTF-8?Q?Cl=C3=A9o?= <cleo@example.org>"_s, u"Lunch <on> Friday & more"_s).rfc822());
        w.told.clear();
        w.watcher->checkNow();
        QVERIFY(w.waitForTold(3));
        QVERIFY(w.idle());
        QCOMPARE(w.told.size(), 3);
        QVERIFY(w.told.contains(u"checked Account1"_s));
        QVERIFY(w.told.contains(u"checked Account2"_s));
        QVERIFY2(w.told.contains(u"new Account2 Cléo: Lunch <on> Friday & more"_s), qPrintable(w.told.join(u'\n')));
        QCOMPARE(w.lastFound.size(), 1);
        QCOMPARE(w.lastFound[0].number, 2);

        // The window's connection carried on meanwhile, and still does.
        QCOMPARE(window.state(), MailboxState::Ready);
        QVERIFY(succeeded(window.retrieve(1)));
        QVERIFY(window.table().retrieved(1).Body.contains(u"Already there"_s));
        window.disconnectFromServer();
        QTRY_COMPARE_WITH_TIMEOUT(window.state(), MailboxState::Disconnected, CheckLimitMs);
        // Nothing was deleted by the checks.
        QCOMPARE(first.messageFiles().size(), 1);
        QCOMPARE(second.messageFiles().size(), 2);
        // Each check logged in and out: Dovecot counts no TOP for the first checks, one for the second.
        QVERIFY2(second.logText().contains(u"top=1/"_s), qPrintable(second.logText()));
    }

    void aRestartAnnouncesNothingAnnouncedBefore()
    {
        DovecotServer server;
        server.addMessage(message(u"Ann <ann@example.org>"_s, u"Old"_s).rfc822());
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Watching w;
        w.watch(u"Account1"_s, address(server), server.user(), server.password());
        w.start();
        QVERIFY(w.waitForTold(1));
        server.addMessage(message(u"Bob <bob@example.org>"_s, u"First new"_s).rfc822());
        server.addMessage(message(u"Cy <cy@example.org>"_s, u"Second new"_s).rfc822());
        w.watcher->checkNow();
        QVERIFY(w.waitForTold(3));
        QCOMPARE(w.told, (QStringList{u"checked Account1"_s, u"new Account1 Bob: First new Cy: Second new"_s,
                                      u"checked Account1"_s}));

        w.restart();
        w.start();
        QVERIFY(w.waitForTold(1));
        QVERIFY(w.idle());
        QCOMPARE(w.told, QStringList{u"checked Account1"_s});

        server.addMessage(message(u"Dee <dee@example.org>"_s, u"After the restart"_s).rfc822());
        w.watcher->checkNow();
        QVERIFY(w.waitForTold(3));
        QCOMPARE(w.told.mid(1), (QStringList{u"new Account1 Dee: After the restart"_s, u"checked Account1"_s}));
    }

    // The account's interval, with a minute made short for the test.
    void checksEveryFewMinutes()
    {
        DovecotServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Watching w;
        w.watcher->setMinute(std::chrono::milliseconds(100));
        w.watch(u"Account1"_s, address(server), server.user(), server.password());
        w.start();
        QVERIFY(w.waitForTold(3));
        QCOMPARE(w.told, QStringList(3, u"checked Account1"_s));
        // Not watched any more: no more checks.
        Account account = w.accounts.load(u"Account1"_s, {}, w.notices);
        account.watched = false;
        w.watcher->setAccounts({account});
        QVERIFY(!w.watcher->isWatching());
    }

    // A server that allows one session per mailbox ([IN-USE]) is tried again later without a word;
    // and an account is never checked twice at once.
    void aMailboxInUseIsTriedAgainSilently()
    {
        ScriptedPop3Server server;
        QVERIFY(server.listen());
        server.greeting().expect(u"USER ann"_s).hold().sendLine(u"+OK"_s)
            .reply(u"PASS pw"_s, u"-ERR [IN-USE] Mailbox is locked by another session"_s).quit();
        server.greeting().login(u"ann"_s, u"pw"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, {u"1 aaa"_s}).quit();
        Watching w;
        w.watch(u"Account1"_s, u"127.0.0.1:%1"_s.arg(server.port()), u"ann"_s, u"pw"_s);
        w.start();
        QVERIFY(QTest::qWaitFor([&server] { return server.isHolding(); }, CheckLimitMs));
        w.watcher->checkNow();
        w.watcher->checkNow();
        QVERIFY(w.watcher->isChecking(u"Account1"_s));
        QCOMPARE(server.connectionCount(), 1);
        server.release();
        QVERIFY(w.idle());
        QVERIFY2(w.told.isEmpty(), qPrintable(w.told.join(u'\n')));
        QVERIFY(w.watcher->attention(u"Account1"_s).isEmpty());

        w.watcher->checkNow();
        QVERIFY(w.waitForTold(1));
        QCOMPARE(w.told, QStringList{u"checked Account1"_s});
        QVERIFY(server.errors().isEmpty());
    }

    void accountsThatNeedAttention()
    {
        ScriptedPop3Server server;
        QVERIFY(server.listen());
        Watching w;
        w.watcher->setMinute(std::chrono::milliseconds(10));
        const QString serverAddress = u"127.0.0.1:%1"_s.arg(server.port());
        // No password remembered: the check stops before it connects, and says so once.
        Account account = w.accounts.load(u"Account1"_s, {}, w.notices);
        account.login = {serverAddress, u"ann"_s, {}, false, 0};
        account.watched = true;
        w.accounts.save(account, w.notices);
        w.start();
        QVERIFY(w.waitForTold(1));
        QCOMPARE(w.told, QStringList{u"attention Account1"_s});
        QVERIFY(w.watcher->attention(u"Account1"_s).contains(u"password"_s));
        QTest::qWait(200);   // twenty intervals
        QCOMPARE(w.told.size(), 1);
        QCOMPARE(server.connectionCount(), 0);

        // A refused log-in: told, and not tried again until asked for, so that a wrong password is
        // not sent again and again.
        server.greeting().reply(u"USER ann"_s, u"+OK"_s).reply(u"PASS wrong"_s, u"-ERR [AUTH] Authentication failed."_s).quit();
        account.login.PW = u"wrong"_s;
        w.watcher->setAccounts({account});
        QVERIFY(w.waitForTold(2));
        QVERIFY(w.watcher->attention(u"Account1"_s).contains(u"[AUTH] Authentication failed."_s));
        QTest::qWait(200);
        QCOMPARE(server.connectionCount(), 1);

        server.greeting().login(u"ann"_s, u"wrong"_s).replyMultiline(u"UIDL"_s, u"+OK"_s, {}).quit();
        w.watcher->checkNow();
        QVERIFY(w.waitForTold(3));
        QCOMPARE(w.told.last(), u"checked Account1"_s);
        QVERIFY(w.watcher->attention(u"Account1"_s).isEmpty());
        QVERIFY(server.errors().isEmpty());
    }

    // A certificate nobody has accepted yet stops the check before anything is sent; once the
    // window has it remembered, the next check goes through.
    void anUnknownCertificateNeedsAttention()
    {
        TestCertificates certificates;
        const std::optional<CertificateFiles> files = certificates.makeSelfSignedCertificate(u"127.0.0.1"_s);
        QVERIFY2(files, qPrintable(certificates.errorString()));
        DovecotServer server;
        server.enableTls(files->certificatePath, files->keyPath);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Watching w;
        w.watch(u"Account1"_s, u"pop3s://127.0.0.1:%1"_s.arg(server.tlsPort()), server.user(), server.password());
        w.start();
        QVERIFY(w.waitForTold(1));
        QCOMPARE(w.told, QStringList{u"attention Account1"_s});
        const QString serverKey = u"127.0.0.1:%1"_s.arg(server.tlsPort());
        QVERIFY(w.watcher->attention(u"Account1"_s).contains(serverKey));
        QVERIFY(!server.logText().contains(u"Login: user=<"_s));

        const QSslCertificate certificate = QSslCertificate::fromPath(files->certificatePath).value(0);
        const QString pin = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
        QCOMPARE(w.accounts.answers(u"Account1"_s).remember(RememberedAnswers::Question::TrustCertificate, serverKey, pin),
                 std::nullopt);
        w.watcher->checkNow();
        QVERIFY(w.waitForTold(2));
        QCOMPARE(w.told.last(), u"checked Account1"_s);
    }
};

QTEST_GUILESS_MAIN(tst_MailWatcher)
#include "tst_mailwatcher.moc"
