#pragma once

#include "account/accounts.h"
#include "account/modquillbox.h"
#include "account/rememberedanswers.h"
#include "account/senderrules.h"
#include "account/viewsettings.h"
#include "mailbox/mailbox.h"
#include "notify/mailnotifier.h"
#include "platform/mailtray.h"
#include "watch/mailwatcher.h"
#include "window/frmquillbox.h"

#include <QHash>
#include <QObject>

#include <optional>

class SecretStore;
class SettingsStore;

// Quillbox as a program, built on the stores it is handed (the user's own, or a test's): the
// accounts, where the window's look is kept, the mailbox the window shows, the background watcher
// of the accounts checked for new mail, the notifications and the tray, and the window. The window
// builds none of these; they are put together here. While nothing is watched, no tray shows and
// closing the window ends the program, as it always did.
class QuillboxApp : public QObject
{
    Q_OBJECT
public:
    QuillboxApp(SettingsStore &store, SecretStore &secrets);

    frmQuillbox &window() { return form; }
    Mailbox &mailbox() { return box; }
    MailWatcher &watcher() { return mailWatcher; }
    MailTray &tray() { return mailTray; }
    const modQuillbox &accountSettings() const { return settings; }

private:
    void showAccount(const QString &key);
    void watchAccounts();
    void announce(const QString &key, const QList<NewMessage> &messages);
    void open(const QString &key);

    SettingsStore &store;
    modQuillbox settings;
    Accounts accounts;
    ViewSettings view;
    // The answers and rules of the account the window shows.
    std::optional<RememberedAnswers> answers;
    std::optional<SenderRules> rules;
    Mailbox box;
    MailWatcher mailWatcher;
    MailNotifier notifier;
    MailTray mailTray;
    // What the notifications and the tray have announced, by account: chosen when it is opened.
    QHash<QString, QList<QByteArray>> announced;
    frmQuillbox form;   // last: it goes first, before what it shows
};
