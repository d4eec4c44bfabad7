/*
 * Builds the program's parts in member order and wires them with signals. A change of the shown
 * account swaps the answers and rules that the mailbox and window use, and a change of the account
 * list renews what the watcher checks. New mail from the watcher goes to the notifications and the
 * tray, and its ids are kept by account until that account is opened. The constructor runs
 * showAccount and watchAccounts once each before any signal is connected or can arrive.
 */
#include "app/quillboxapp.h"

#include "account/settingsnames.h"

#include <QApplication>
#include <QIcon>

QuillboxApp::QuillboxApp(SettingsStore &store, SecretStore &secrets)
    : store(store)
    , accounts(store, secrets)
    , view(store)
    , answers(std::in_place, accounts.answers(accounts.keys().constFirst()))
    , box(*answers)
    , mailWatcher(accounts)
    , mailTray(QApplication::windowIcon())
    , form(settings, accounts, view, box)
{
    // Puts the answers and rules of the account the window shows at start in place of the first
    // account's.
    showAccount(form.shownAccount());
    connect(&form, &frmQuillbox::accountShown, this, &QuillboxApp::showAccount);
    connect(&form, &frmQuillbox::accountsChanged, this, &QuillboxApp::watchAccounts);
    connect(&form, &frmQuillbox::checkNowRequested, &mailWatcher, &MailWatcher::checkNow);
    connect(&mailWatcher, &MailWatcher::newMail, this, &QuillboxApp::announce);
    connect(&notifier, &MailNotifier::open, this, &QuillboxApp::open);
    connect(&notifier, &MailNotifier::notShown, this,
            [](const QString &reason) { qInfo("%s", qPrintable(reason)); });
    connect(&mailTray, &MailTray::checkNowRequested, &mailWatcher, &MailWatcher::checkNow);
    connect(&mailTray, &MailTray::openAccountRequested, this, &QuillboxApp::open);
    connect(&mailTray, &MailTray::openRequested, this, [this] { open(form.shownAccount()); });
    connect(&mailTray, &MailTray::quitRequested, &form, &frmQuillbox::quit);
    watchAccounts();
}

// The mailbox and the window follow the account shown: its remembered answers and its rules.
void QuillboxApp::showAccount(const QString &key)
{
    // emplace destroys the old answers and builds the new ones in the same place; the mailbox is
    // handed them straight after, since the old object is gone.
    answers.emplace(accounts.answers(key));
    box.setAnswers(*answers);
    // The rules are loaded afresh from the account's own section, and the mailbox and the window
    // share this one object.
    rules.emplace(store, Accounts::sectionOf(key, SettingsNames::Rules));
    box.setRules(&*rules);
    form.setRules(&*rules);
}

// The watched accounts, with their passwords, to the watcher; the tray shows while any is watched,
// and only then does closing the window leave Quillbox running there.
void QuillboxApp::watchAccounts()
{
    QList<Account> watched;
    for (const QString &key : accounts.keys()) {
        if (!accounts.isWatched(key))
            continue;
        // The notices are dropped here.
        Accounts::Notices notices;   // told when the window loads the account
        // An empty typed password: only a remembered password reaches the watcher.
        watched << accounts.load(key, {}, notices);
    }
    mailWatcher.setAccounts(watched);
    mailTray.setWatching(mailWatcher.isWatching());
    // The tray must also be available on the platform; otherwise closing the window ends the
    // program even while accounts are watched.
    const bool staysInTray = mailWatcher.isWatching() && MailTray::isAvailable();
    form.setStaysInTray(staysInTray);
    QApplication::setQuitOnLastWindowClosed(!staysInTray);
}

void QuillboxApp::announce(const QString &key, const QList<NewMessage> &messages)
{
    const QString name = mailWatcher.displayName(key);
    notifier.announce(key, name, messages);
    // The first announcement creates an empty list; later ones add to it, so two messages and then
    // three put 5 on the tray.
    QList<QByteArray> &ids = announced[key];
    for (const NewMessage &message : messages)
        ids << message.uniqueId;
    mailTray.setNewMail(key, name, int(ids.size()));
}

void QuillboxApp::open(const QString &key)
{
    // take empties the account's list, so counting starts again from zero, and the tray shows 0
    // for it.
    form.openAccount(key, announced.take(key));
    mailTray.setNewMail(key, mailWatcher.displayName(key), 0);
}
