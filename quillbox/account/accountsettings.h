#pragma once

#include "account/modquillbox.h"

#include <QCoreApplication>
#include <QStringList>

class SecretStore;
class SettingsStore;

// The account settings in their stores: the server, the account name and the choice to remember
// the password in the settings file; a remembered password in the system's secret store, under
// its account and server, and only there. Passwords that older versions kept elsewhere are carried
// over once. The window's one choice of its own, the readable view, is kept here too. What the
// person should be told (a store that cannot be used, a file that cannot be
// written) comes back as notices, for the window to show.
class AccountSettings
{
    Q_DECLARE_TR_FUNCTIONS(AccountSettings)
public:
    using Notices = QStringList;

    AccountSettings(SettingsStore &store, SecretStore &secrets);

    // The saved settings. A password that is not remembered is the one typed on the page.
    modQuillbox load(const QString &typedPassword, Notices &notices);
    // Writes the settings; false when the file could not be written.
    bool save(const modQuillbox &account, Notices &notices);

    // Whether the window shows messages in the readable view, as the person last chose.
    bool readableView() const;
    void setReadableView(bool readable, Notices &notices);

    // The slot a remembered password is kept under, readable in the keyring's own tools:
    // "ann@pop.example.org:110".
    static QString passwordSlot(const QString &account, const QString &serverSetting);

private:
    QString rememberedPassword(const modQuillbox &account, const QString &typedPassword, Notices &notices);
    QString moveOlderPassword(const modQuillbox &account, const QString &slot, const QString &typedPassword,
                              Notices &notices);
    QString passwordWithoutSecretStore(const QString &reason, const QString &typedPassword, Notices &notices);
    void settleOlderPasswords(Notices &notices);
    void forgetPassword(const QString &slot, Notices &notices);
    bool flush(Notices &notices);
    void tellPasswordNotRemembered(const QString &reason, Notices &notices);
    QString clearPassword() const;

    SettingsStore &store;
    SecretStore &secrets;
    // The passwords that older versions kept (in the clear in the settings file, in one slot for
    // every account, in a slot named after the server setting as typed) have been dealt with in
    // this run.
    bool olderPasswordsSettled = false;
    bool passwordWarningShown = false;
};
