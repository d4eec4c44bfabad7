// The list of accounts in the settings file and the secret store: today's settings as the first
// account, accounts added and removed, and what each keeps of its own.
#include "support/memorysecretstore.h"

#include "account/accounts.h"
#include "account/accountsettings.h"
#include "stores/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Settings as the version with one account writes them.
const QByteArray TodaysFile = "[User]\nID=ann\nPersistPW=1\n\n[Server]\nAddress=pop.example.org\n\n"
                              "[Certificates]\n127.0.0.1%3A995=AB:CD\n\n[PlainPassword]\npop.example.org%3A110=allowed\n\n"
                              "[View]\nReadable=1\n";

// Each test builds its own Fixture, so every test gets a fresh temporary folder, settings file and
// in-memory secret store.
struct Fixture {
    QTemporaryDir dir;
    // dir is declared before iniPath because this initializer reads dir; members are built in the
    // order they are declared.
    QString iniPath = dir.filePath(u"Quillbox.ini"_s);
    // Held through a pointer so that reopen() can drop it and build a new one on the same file.
    std::unique_ptr<SettingsStore> store;
    MemorySecretStore secrets;
    std::unique_ptr<Accounts> accounts;
    Accounts::Notices notices;

    // An empty argument writes no file, so the accounts start with no settings at all.
    explicit Fixture(const QByteArray &file = {})
    {
        if (!file.isEmpty()) {
            QFile ini(iniPath);
            if (!ini.open(QIODevice::WriteOnly) || ini.write(file) != file.size())
                qFatal("the settings file cannot be written");
        }
        reopen();
    }
    // A new run of the program on the same files.
    void reopen()
    {
        // accounts is dropped before the store it was built on is replaced. secrets is left as it
        // is, so passwords live on across a reopen, as they do in a real secret store.
        accounts.reset();
        store = std::make_unique<SettingsStore>(iniPath);
        accounts = std::make_unique<Accounts>(*store, secrets);
    }
    // notices gathers messages over every call, and tests check that it is empty where nothing
    // should be reported.
    Account load(const QString &key) { return accounts->load(key, {}, notices); }
    // Adds an account with these settings, its password remembered, and a file of seen ids.
    QString added(const QString &id, const QString &server, const QString &password)
    {
        // add only makes the key; the account's login is then filled in through load and save.
        const QString key = accounts->add(notices);
        Account account = load(key);
        account.login = {server, id, password, true, 1};
        accounts->save(account, notices);
        // The seen-ids file holds its own key as text, so after a removal a test can tell whose
        // file lies at which path.
        writeSeen(key);
        return key;
    }
    void writeSeen(const QString &key)
    {
        QFile seen(accounts->seenIdsPath(key));
        if (!seen.open(QIODevice::WriteOnly) || seen.write(key.toUtf8()) < 0)
            qFatal("the seen ids cannot be written");
    }
    QString seenText(const QString &key) const
    {
        QFile seen(accounts->seenIdsPath(key));
        return seen.open(QIODevice::ReadOnly) ? QString::fromUtf8(seen.readAll()) : QString();
    }
    // Every key of a section and its value.
    QMap<QString, QString> section(const QString &name)
    {
        QMap<QString, QString> values;
        // Keys come back with their subgroup path, such as "Server/Address" under "Account2", as
        // savedAccountsComeBack reads them.
        for (const QString &key : store->Keys(name))
            values.insert(key, store->GetSetting(name, key, {}));
        return values;
    }
    QByteArray fileText() const
    {
        QFile ini(iniPath);
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
};
} // namespace

class tst_Accounts : public QObject
{
    Q_OBJECT

private slots:
    void todaysSettingsAreTheFirstAccount()
    {
        Fixture f(TodaysFile);
        // The password slot has the form id@server:110 and uses POP3's port 110, since the file
        // names no port.
        f.secrets.secrets.insert(u"ann@pop.example.org:110"_s, u"pw"_s);
        QCOMPARE(f.accounts->keys(), QStringList{u"Account1"_s});
        const Account first = f.load(u"Account1"_s);
        QCOMPARE(first.login.ID, u"ann"_s);
        QCOMPARE(first.login.Server, u"pop.example.org"_s);
        QCOMPARE(first.login.PW, u"pw"_s);
        QCOMPARE(first.login.PersistPW, quint8(1));
        QVERIFY(first.login.Configured);
        QVERIFY(!first.watched);
        QCOMPARE(first.minutes, Account::DefaultMinutes);
        QCOMPARE(first.displayName(), u"ann@pop.example.org"_s);
        // Its answers are where they always were.
        const RememberedAnswers answers = f.accounts->answers(u"Account1"_s);
        QVERIFY(answers.holds(RememberedAnswers::Question::TrustCertificate, u"127.0.0.1:995"_s, u"AB:CD"_s));
        QVERIFY(answers.holds(RememberedAnswers::Question::SendPasswordInTheClear, u"pop.example.org:110"_s,
                              u"allowed"_s));

        // Saved unchanged and unwatched, it writes no key that the version with one account lacks.
        QVERIFY(f.accounts->save(first, f.notices));
        // The raw file text is searched, so a Watch or Name entry would be caught even if it held
        // a default value.
        QVERIFY2(!f.fileText().contains("Watch") && !f.fileText().contains("Name"), f.fileText().constData());
        QVERIFY(f.notices.isEmpty());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("account at host") << "alice" << "pop.example.org" << "" << "alice@pop.example.org";
        // Scheme and port are left out, and only the host is shown.
        QTest::newRow("port and scheme left out") << "alice" << "pop3s://pop.example.org:995" << ""
                                                  << "alice@pop.example.org";
        QTest::newRow("own name") << "alice" << "pop.example.org" << " Work " << "Work";
        // A name of nothing but spaces counts as no name, and the row above shows that a real name
        // is trimmed.
        QTest::newRow("blank name") << "alice" << "pop.example.org" << "  " << "alice@pop.example.org";
        QTest::newRow("nothing yet") << "" << "" << "" << "New account";
        QTest::newRow("server as typed") << "bob" << "not a host" << "" << "bob@not a host";
    }

    void displayName()
    {
        QFETCH(QString, id);
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        Account account;
        account.login.ID = id;
        account.login.Server = server;
        account.name = name;
        QCOMPARE(account.displayName(), shown);
    }

    void watchSettings_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<int>("loadedMinutes");
        QTest::newRow("watched every 5") << "1" << "5" << true << 5;
        QTest::newRow("not watched") << "0" << "30" << false << 30;
        // Where nothing usable is saved, the account loads as unwatched with 10 minutes.
        QTest::newRow("nothing saved") << "" << "" << false << 10;
        // Minutes outside 1..1440 are clamped rather than rejected: 0 loads as 1, and 2000 loads
        // as 1440.
        QTest::newRow("too few minutes") << "1" << "0" << true << 1;
        QTest::newRow("too many minutes") << "1" << "2000" << true << 1440;
        // Text that is not a number loads the same as nothing saved.
        QTest::newRow("not a number") << "yes" << "ten" << false << 10;
    }

    void watchSettings()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, minutes);
        QFETCH(bool, watched);
        QFETCH(int, loadedMinutes);
        // The first account keeps its groups at the top level of the file and later ones keep
        // theirs under "AccountN/", so each row is checked in both places.
        for (const QString &place : {u""_s, u"Account2/"_s}) {
            Fixture f;
            f.store->SaveSetting(place + u"User"_s, u"ID"_s, u"ann"_s);
            if (!enabled.isEmpty())
                f.store->SaveSetting(place + u"Watch"_s, u"Enabled"_s, enabled);
            if (!minutes.isEmpty())
                f.store->SaveSetting(place + u"Watch"_s, u"Minutes"_s, minutes);
            const Account account = f.load(place.isEmpty() ? u"Account1"_s : u"Account2"_s);
            QCOMPARE(account.watched, watched);
            QCOMPARE(account.minutes, loadedMinutes);
        }
    }

    void savedAccountsComeBack()
    {
        Fixture f(TodaysFile);
        Account first = f.load(u"Account1"_s);
        first.watched = true;
        first.minutes = 3;
        first.name = u"Home"_s;
        QVERIFY(f.accounts->save(first, f.notices));
        const QString second = f.added(u"bob"_s, u"pop.work.example"_s, u"bobs"_s);
        Account work = f.load(second);
        work.watched = true;
        QVERIFY(f.accounts->save(work, f.notices));

        // reopen() builds new Accounts on the same files, so everything after this is read back
        // from storage rather than held in memory.
        f.reopen();
        QCOMPARE(f.accounts->keys(), (QStringList{u"Account1"_s, u"Account2"_s}));
        const Account home = f.load(u"Account1"_s);
        QCOMPARE(home.displayName(), u"Home"_s);
        QVERIFY(home.watched);
        QCOMPARE(home.minutes, 3);
        // The first account's Watch group is written at the top level, not under "Account1/".
        QCOMPARE(f.store->GetSetting(u"Watch"_s, u"Enabled"_s, {}), u"1"_s);
        const Account back = f.load(u"Account2"_s);
        QCOMPARE(back.login.ID, u"bob"_s);
        QCOMPARE(back.login.Server, u"pop.work.example"_s);
        QCOMPARE(back.login.PW, u"bobs"_s);
        QVERIFY(back.watched);
        // Only watched was changed for Account2, so its minutes keep the default.
        QCOMPARE(back.minutes, Account::DefaultMinutes);
        // Each password in its own slot, none in the file.
        QCOMPARE(f.secrets.secrets.value(u"bob@pop.work.example:110"_s), u"bobs"_s);
        // The password never reaches the settings file in clear text.
        QVERIFY(!f.fileText().contains("bobs"));
        QCOMPARE(f.section(u"Account2"_s).value(u"Server/Address"_s), u"pop.work.example"_s);
    }

    void addingNumbersOnFromTheHighest()
    {
        Fixture f(TodaysFile);
        // Numbers go on from the highest in use: after Account2 is removed, the next add gives
        // Account4, not Account2 again.
        QCOMPARE(f.accounts->add(f.notices), u"Account2"_s);
        QCOMPARE(f.accounts->add(f.notices), u"Account3"_s);
        QVERIFY(f.accounts->remove(u"Account2"_s, f.notices));
        QCOMPARE(f.accounts->add(f.notices), u"Account4"_s);
        QCOMPARE(f.accounts->keys(), (QStringList{u"Account1"_s, u"Account3"_s, u"Account4"_s}));
        const Account fresh = f.load(u"Account4"_s);
        QVERIFY(fresh.login.ID.isEmpty() && fresh.login.Server.isEmpty() && !fresh.watched);
        QCOMPARE(fresh.displayName(), u"New account"_s);
        // A number of ten digits is no account of Quillbox's.
        f.store->SaveSetting(u"Account12345678901"_s, u"User/ID"_s, u"x"_s);
        QCOMPARE(f.accounts->keys().size(), 3);
    }

    void removing_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("firstNow");   // who is in the first account's place afterwards
        QTest::newRow("the middle one") << "Account2" << QStringList{"Account1", "Account3"} << "ann";
        QTest::newRow("the last one") << "Account3" << QStringList{"Account1", "Account2"} << "ann";
        // When Account1 is removed, bob's Account2 moves into the first place, so Account1 and
        // Account3 are left and Account1 now loads bob.
        QTest::newRow("the first: the next takes its place") << "Account1" << QStringList{"Account1", "Account3"}
                                                             << "bob";
    }

    void removing()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        QFETCH(QString, firstNow);
        Fixture f(TodaysFile);
        f.secrets.secrets.insert(u"ann@pop.example.org:110"_s, u"anns"_s);
        f.writeSeen(u"Account1"_s);
        const QString bob = f.added(u"bob"_s, u"pop.b.example"_s, u"bobs"_s);
        const QString cy = f.added(u"cy"_s, u"pop.c.example"_s, u"cys"_s);
        // The test takes nullopt from remember as the answer having been stored.
        QVERIFY(f.accounts->answers(bob)
                    .remember(RememberedAnswers::Question::TrustCertificate, u"pop.b.example:995"_s, u"B1"_s)
                    == std::nullopt);
        // The groups are copied before the removal so they can be compared after the reopen.
        const QMap<QString, QString> cysKeys = f.section(cy);
        const QMap<QString, QString> bobsKeys = f.section(bob);
        const QMap<QString, QString> annsUser = f.section(u"User"_s);
        // slotOf[i] is the password slot of the account in place i + 1 before the removal, and
        // gone is the index of the removed one; removing "Account2" gives 1.
        const QString slotOf[] = {u"ann@pop.example.org:110"_s, u"bob@pop.b.example:110"_s, u"cy@pop.c.example:110"_s};
        const int gone = removed == u"Account1" ? 0 : removed == u"Account2" ? 1 : 2;

        QVERIFY(f.accounts->remove(removed, f.notices));
        QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.join(u'\n')));
        f.reopen();
        QCOMPARE(f.accounts->keys(), left);
        QCOMPARE(f.load(u"Account1"_s).login.ID, firstNow);
        // Its password and its seen ids are gone, the others' are not.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.secrets.secrets.contains(slotOf[i]), i != gone);
        // The path for Account1's seen ids is still in use after the first account is removed,
        // because the next account's file moves there.
        QVERIFY(!QFile::exists(f.accounts->seenIdsPath(removed)) || removed == u"Account1");
        // The others' keys are untouched; the next account in the first place brings its own.
        if (gone == 2)
            QVERIFY(f.section(cy).isEmpty());
        else
            QCOMPARE(f.section(cy), cysKeys);
        // Once bob's group is removed, it must be empty, not merely unchanged.
        if (gone == 1)
            QVERIFY(f.section(bob).isEmpty());
        if (gone == 2)
            QCOMPARE(f.section(bob), bobsKeys);
        // When a later account is removed, ann's top-level User group and her seen-ids file stay
        // exactly as they were.
        if (gone != 0) {
            QCOMPARE(f.section(u"User"_s), annsUser);
            QCOMPARE(f.seenText(u"Account1"_s), u"Account1"_s);
        } else {
            // bob's Account2 group is emptied into the top-level groups: his server address and
            // trusted certificate now belong to Account1, and ann's answers are gone.
            QVERIFY(f.section(bob).isEmpty());
            QCOMPARE(f.section(u"Server"_s).value(u"Address"_s), bobsKeys.value(u"Server/Address"_s));
            QVERIFY(f.accounts->answers(u"Account1"_s)
                        .holds(RememberedAnswers::Question::TrustCertificate, u"pop.b.example:995"_s, u"B1"_s));
            QVERIFY(!f.accounts->answers(u"Account1"_s)
                         .holds(RememberedAnswers::Question::TrustCertificate, u"127.0.0.1:995"_s, u"AB:CD"_s));
            QCOMPARE(f.seenText(u"Account1"_s), u"Account2"_s);   // bob's seen ids moved with him
        }
        // What is not an account's stays.
        QCOMPARE(f.store->GetSetting(u"View"_s, u"Readable"_s, {}), u"1"_s);
    }

    void removingTheOnlyAccountEmptiesIt()
    {
        Fixture f(TodaysFile);
        f.secrets.secrets.insert(u"ann@pop.example.org:110"_s, u"anns"_s);
        QVERIFY(f.accounts->remove(u"Account1"_s, f.notices));
        // Removing the only account leaves an empty Account1 rather than no account at all.
        QCOMPARE(f.accounts->keys(), QStringList{u"Account1"_s});
        QVERIFY(f.load(u"Account1"_s).login.ID.isEmpty());
        // ann's password slot is cleared along with her account.
        QVERIFY(f.secrets.secrets.isEmpty());
        // The top-level answers go too: no Certificates group is left in the file.
        QVERIFY(!f.fileText().contains("Certificates"));
    }

    void aSharedPasswordSlotStaysWhileUsed()
    {
        Fixture f(TodaysFile);
        f.secrets.secrets.insert(u"ann@pop.example.org:110"_s, u"anns"_s);
        const QString twin = f.added(u"ann"_s, u"pop.example.org"_s, u"anns"_s);
        QVERIFY(f.accounts->remove(twin, f.notices));
        QCOMPARE(f.secrets.secrets.value(u"ann@pop.example.org:110"_s), u"anns"_s);
    }

    void answersAreKeptPerAccount()
    {
        Fixture f(TodaysFile);
        const QString second = f.accounts->add(f.notices);
        RememberedAnswers answers = f.accounts->answers(second);
        // The new account's answer stays its own: Account1 does not see it, and the new account
        // does not see Account1's trusted certificate.
        QVERIFY(!answers.remember(RememberedAnswers::Question::SendPasswordInTheClear, u"pop.x:110"_s, u"allowed"_s));
        QVERIFY(answers.holds(RememberedAnswers::Question::SendPasswordInTheClear, u"pop.x:110"_s, u"allowed"_s));
        QVERIFY(!f.accounts->answers(u"Account1"_s)
                     .holds(RememberedAnswers::Question::SendPasswordInTheClear, u"pop.x:110"_s, u"allowed"_s));
        QVERIFY(!f.accounts->answers(second)
                     .holds(RememberedAnswers::Question::TrustCertificate, u"127.0.0.1:995"_s, u"AB:CD"_s));
    }

    void seenIdsLieBesideTheSettings()
    {
        Fixture f;
        // The seen-ids file is the key plus ".seen", in the settings file's folder.
        QCOMPARE(f.accounts->seenIdsPath(u"Account2"_s), f.dir.filePath(u"Account2.seen"_s));
    }
};

// No widgets are needed, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_Accounts)
#include "tst_accounts.moc"
