// The window with several accounts, each on a Dovecot of its own: the Settings page's accounts,
// watching in the background beside the window's own connection, the notification that tells of
// new mail (a real daemon, dunst, in the private desktop session of run-with-desktop-session.sh),
// a restart, and the window opened from the notification. With nothing watched, Quillbox is what
// it always was.
#include "dovecot/dovecotserver.h"
#include "support/dunstctl.h"
#include "support/messageboxanswerer.h"
#include "support/testmessage.h"
#include "support/windowsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int CheckLimitMs = 20000;

QByteArray message(const QString &from, const QString &subject, const QString &body = u"Hello."_s)
{
    return TestMessage{from, u"Mon, 1 Jan 2024 10:00:00 +0000"_s, {subject}, {body}}.rfc822();
}

QString address(const DovecotServer &server)
{
    return u"127.0.0.1:%1"_s.arg(server.port());
}

template<typename T> T *control(const WindowSession &s, const char *name)
{
    return s.window->findChild<T *>(QLatin1String(name));
}
QComboBox *accountBox(const WindowSession &s)
{
    return control<QComboBox>(s, "cboAccount");
}
QString shownAccount(const WindowSession &s)
{
    return accountBox(s)->currentData().toString();
}

// Every "Section/key" the settings file holds, as it lies on disk.
QStringList fileKeys(const WindowSession &s)
{
    QFile file(s.store.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression sectionLine(u"^\\[(.+)\\]$"_s);
    static const QRegularExpression keyLine(u"^([^=]+)="_s);
    QStringList keys;
    QString section;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch match = sectionLine.match(line); match.hasMatch())
            section = match.captured(1);
        else if (const QRegularExpressionMatch key = keyLine.match(line); key.hasMatch())
            keys << section + u'/' + key.captured(1);
    }
    keys.sort();
    return keys;
}

// The account's fields on the Settings page filled in as a person types them.
void fillIn(const WindowSession &s, const QString &server, const QString &id, const QString &password)
{
    control<QLineEdit>(s, "txtServer")->setText(server);
    control<QLineEdit>(s, "txtID")->setText(id);
    control<QLineEdit>(s, "txtPW")->setText(password);
    control<QCheckBox>(s, "chkPersistPW")->setCheckState(Qt::Checked);
}

// Another account on this server, added and saved on the Settings page, watched every `minutes`
// when given: its key. The page shows it afterwards.
QString addAccount(const WindowSession &s, const DovecotServer &server, std::optional<int> minutes = {})
{
    s.click("cmdAccountNew");
    fillIn(s, address(server), server.user(), server.password());
    if (minutes) {
        control<QCheckBox>(s, "chkWatch")->setChecked(true);
        control<QSpinBox>(s, "spnMinutes")->setValue(*minutes);
    }
    s.click("cmdSave");
    return shownAccount(s);
}

// Shows another account, chosen in the box from the keyboard as a person does.
void showAccount(const WindowSession &s, const QString &key)
{
    QComboBox *box = accountBox(s);
    const int wanted = box->findData(key);
    for (int step = 0; step < box->count() && box->currentIndex() != wanted; ++step)
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

// The servers of two accounts, each holding a message already.
struct TwoServers {
    DovecotServer first;
    DovecotServer second;

    TwoServers()
    {
        first.addMessage(message(u"Ann <ann@example.org>"_s, u"In the first"_s, u"The first body."_s));
        second.addMessage(message(u"Bob <bob@example.org>"_s, u"In the second"_s));
    }
    bool start() { return first.start() && second.start(); }
    QString errorString() const { return first.errorString() + second.errorString(); }
};

// Those two accounts in the window: the first as the window starts, the second added on the
// Settings page and watched every `minutes`, its first check over. What the watcher tells is
// recorded from the start.
struct SecondWatched {
    TwoServers servers;
    std::unique_ptr<WindowSession> session;
    std::unique_ptr<QSignalSpy> checked;
    std::unique_ptr<QSignalSpy> newMail;
    QString watched;   // the second account's key

    // False when the servers did not start or the first check never ended.
    bool start(int minutes)
    {
        if (!servers.start())
            return false;
        const DovecotServer &first = servers.first;
        session = std::make_unique<WindowSession>(address(first), first.user(), first.password());
        checked = std::make_unique<QSignalSpy>(&session->app->watcher(), &MailWatcher::checked);
        newMail = std::make_unique<QSignalSpy>(&session->app->watcher(), &MailWatcher::newMail);
        watched = addAccount(*session, servers.second, minutes);
        return checked->wait(CheckLimitMs);
    }
};

bool hasNotificationService()
{
    return QDBusConnection::sessionBus().interface()
        && QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s);
}

} // namespace

class tst_AccountsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nothingWatchedIsAsBefore();
    void twoAccountsOnTwoServers();
    void aWatchedAccountBesideTheWindowsConnection();
    void aRestartAnnouncesNothingAnnouncedBefore();
    void theNotificationOpensTheAccount();
};

void tst_AccountsWindow::initTestCase()
{
    if (!hasNotificationService())
        QFAIL("needs the private desktop session that run-with-desktop-session.sh starts");
}

void tst_AccountsWindow::init()
{
    dunst::dunstctl({u"close-all"_s});
}

void tst_AccountsWindow::nothingWatchedIsAsBefore()
{
    WindowSession s(u"127.0.0.1:1"_s, u"ann"_s, u"pw"_s);
    QCOMPARE(accountBox(s)->count(), 1);
    control<QLineEdit>(s, "txtID")->setText(u"bob"_s);
    s.click("cmdSave");
    QCOMPARE(fileKeys(s), (QStringList{u"Server/Address"_s, u"User/ID"_s, u"User/PersistPW"_s}));
    QCOMPARE(s.store.GetSetting(u"User"_s, u"ID"_s, {}), u"bob"_s);
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), QStringList{u"Quillbox.ini"_s});   // no seen ids

    QVERIFY(!s.app->watcher().isWatching());
    QVERIFY(!s.app->tray().isWatching());
    auto *icon = s.app->tray().findChild<QSystemTrayIcon *>();
    QVERIFY(icon && !icon->isVisible());
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QSignalSpy hidden(s.window, &frmQuillbox::hiddenToTray);
    QVERIFY(s.window->close());
    QVERIFY(!s.window->isVisible());
    QCOMPARE(hidden.size(), 0);
}

void tst_AccountsWindow::twoAccountsOnTwoServers()
{
    TwoServers servers;
    QVERIFY2(servers.start(), qPrintable(servers.errorString()));
    const DovecotServer &first = servers.first;
    DovecotServer &second = servers.second;
    WindowSession s(address(first), first.user(), first.password());

    // A new account is shown at once, empty, for editing.
    s.click("cmdAccountNew");
    QCOMPARE(accountBox(s)->count(), 2);
    QCOMPARE(shownAccount(s), u"Account2"_s);
    for (const char *box : {"txtServer", "txtID", "txtPW"})
        QVERIFY2(s.text(box).isEmpty(), box);
    QVERIFY(!control<QCheckBox>(s, "chkWatch")->isChecked());
    QCOMPARE(control<QSpinBox>(s, "spnMinutes")->value(), 10);
    fillIn(s, address(second), second.user(), second.password());
    s.click("cmdSave");
    QCOMPARE(accountBox(s)->itemText(1), u"tester@127.0.0.1"_s);

    // Connect works on the account shown.
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.subjects(), QStringList{u" In the second"_s});
    QVERIFY(!accountBox(s)->isEnabled());   // not while connected
    s.click("cmdDC");
    QVERIFY(s.disconnected());

    showAccount(s, u"Account1"_s);
    QCOMPARE(shownAccount(s), u"Account1"_s);
    QCOMPARE(s.text("txtServer"), address(first));
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.subjects(), QStringList{u" In the first"_s});
    s.click("cmdDC");

    // Removing asks first.
    showAccount(s, u"Account2"_s);
    QCOMPARE(s.text("txtServer"), address(second));
    {
        MessageBoxAnswerer no(QMessageBox::No);
        s.click("cmdAccountRemove");
        QCOMPARE(no.seen.size(), 1);
        QVERIFY2(no.seen[0].contains(u"Remove the account tester@127.0.0.1?"_s), qPrintable(no.seen[0]));
        QCOMPARE(no.defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});   // the safe answer
    }
    QCOMPARE(accountBox(s)->count(), 2);
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        s.click("cmdAccountRemove");
        QCOMPARE(yes.seen.size(), 1);
    }
    QCOMPARE(accountBox(s)->count(), 1);
    QCOMPARE(shownAccount(s), u"Account1"_s);
    QCOMPARE(s.text("txtServer"), address(first));
    QVERIFY(!s.store.Sections().contains(u"Account2"_s));
}

// The second account watched; mail delivered to it is told of by a notification while the window
// is connected to the first, and that connection carries on.
void tst_AccountsWindow::aWatchedAccountBesideTheWindowsConnection()
{
    SecondWatched w;
    QVERIFY2(w.start(3), qPrintable(w.servers.errorString()));
    const WindowSession &s = *w.session;
    const QString &watched = w.watched;
    DovecotServer &second = w.servers.second;
    QCOMPARE(s.store.GetSetting(u"Account2/Watch"_s, u"Enabled"_s, {}), u"1"_s);
    QCOMPARE(s.store.GetSetting(u"Account2/Watch"_s, u"Minutes"_s, {}), u"3"_s);
    QCOMPARE(s.store.GetSetting(u"Watch"_s, u"Enabled"_s, {}), QString());
    QCOMPARE(s.app->watcher().watched(), QStringList{watched});
    QVERIFY(s.app->tray().isWatching());
    // The first check takes what is there as seen.
    QCOMPARE(w.checked->first().first().toString(), watched);
    QCOMPARE(w.newMail->size(), 0);

    // Each account's page shows its own choice.
    showAccount(s, u"Account1"_s);
    QVERIFY(!control<QCheckBox>(s, "chkWatch")->isChecked());
    QCOMPARE(control<QSpinBox>(s, "spnMinutes")->value(), 10);
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));

    second.addMessage(message(u"Dee <dee@example.org>"_s, u"After lunch"_s));
    s.press("cmdCheckNow");
    QVERIFY(w.newMail->wait(CheckLimitMs));
    QCOMPARE(w.newMail->first().at(0).toString(), watched);
    const auto found = w.newMail->first().at(1).value<QList<NewMessage>>();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].subject, u"After lunch"_s);

    // The real daemon shows it.
    QVERIFY(QTest::qWaitFor([] { return dunst::displayed() == 1; }, dunst::LimitMs));
    dunst::dunstctl({u"close-all"_s});
    const QJsonValue shown = dunst::history().at(0);
    QCOMPARE(dunst::field(shown, u"summary"_s), u"1 new message for tester@127.0.0.1"_s);
    QCOMPARE(dunst::field(shown, u"body"_s), u"Dee: After lunch"_s);

    // The window's connection carried on undisturbed.
    QVERIFY(s.connected());
    QCOMPARE(s.subjects(), QStringList{u" In the first"_s});
    s.doubleClick(0);
    QVERIFY2(s.text("txtOutput").contains(u"The first body."_s), qPrintable(s.text("txtOutput")));
    s.click("cmdDC");
    QVERIFY(s.disconnected());
    QCOMPARE(second.messageFiles().size(), 2);   // a check deletes nothing

    showAccount(s, watched);
    QVERIFY(control<QCheckBox>(s, "chkWatch")->isChecked());
    QCOMPARE(control<QSpinBox>(s, "spnMinutes")->value(), 3);
}

void tst_AccountsWindow::aRestartAnnouncesNothingAnnouncedBefore()
{
    DovecotServer server;
    server.addMessage(message(u"Ann <ann@example.org>"_s, u"Old"_s));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WindowSession s(address(server), server.user(), server.password());
    {
        QSignalSpy checked(&s.app->watcher(), &MailWatcher::checked);
        control<QCheckBox>(s, "chkWatch")->setChecked(true);
        s.click("cmdSave");
        QVERIFY(checked.wait(CheckLimitMs));
        QSignalSpy newMail(&s.app->watcher(), &MailWatcher::newMail);
        server.addMessage(message(u"Bob <bob@example.org>"_s, u"Announced"_s));
        s.press("cmdCheckNow");
        QVERIFY(newMail.wait(CheckLimitMs));
        QVERIFY(QTest::qWaitFor([] { return dunst::displayed() == 1; }, dunst::LimitMs));
    }
    dunst::dunstctl({u"close-all"_s});

    // A new program on the same settings: its first check finds the announced message seen.
    s.reopen();
    QSignalSpy checked(&s.app->watcher(), &MailWatcher::checked);
    QSignalSpy newMail(&s.app->watcher(), &MailWatcher::newMail);
    QVERIFY(checked.wait(CheckLimitMs));
    QCOMPARE(newMail.size(), 0);
    QCOMPARE(dunst::displayed(), 0);

    server.addMessage(message(u"Cy <cy@example.org>"_s, u"After the restart"_s));
    s.press("cmdCheckNow");
    QVERIFY(newMail.wait(CheckLimitMs));
    const auto found = newMail.first().at(1).value<QList<NewMessage>>();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].subject, u"After the restart"_s);
}

// Clicking the notification brings the window up on the account it was about, connected, with the
// new messages chosen.
void tst_AccountsWindow::theNotificationOpensTheAccount()
{
    SecondWatched w;
    QVERIFY2(w.start(10), qPrintable(w.servers.errorString()));
    const WindowSession &s = *w.session;
    QSignalSpy &newMail = *w.newMail;
    DovecotServer &second = w.servers.second;
    showAccount(s, u"Account1"_s);

    second.addMessage(message(u"Cy <cy@example.org>"_s, u"New one"_s));
    second.addMessage(message(u"Dee <dee@example.org>"_s, u"New two"_s));
    s.press("cmdCheckNow");
    QVERIFY(newMail.wait(CheckLimitMs));
    QVERIFY(QTest::qWaitFor([] { return dunst::displayed() == 1; }, dunst::LimitMs));
    s.window->hide();

    dunst::dunstctl({u"action"_s});   // the notification's default action, a click on it
    QTRY_VERIFY_WITH_TIMEOUT(s.window->isVisible(), dunst::LimitMs);
    QCOMPARE(shownAccount(s), w.watched);
    QTRY_VERIFY_WITH_TIMEOUT(s.connected() && !s.mailbox().isBusy(), CheckLimitMs);
    QCOMPARE(s.subjects(), (QStringList{u" In the second"_s, u" New one"_s, u" New two"_s}));
    QCOMPARE(s.chosenRows(), 2);
    QVERIFY(s.list()->selectionModel()->isRowSelected(1) && s.list()->selectionModel()->isRowSelected(2));
    QCOMPARE(s.currentRow(), 1);
    s.click("cmdDC");
}

QTEST_MAIN(tst_AccountsWindow)
#include "tst_accountswindow.moc"
