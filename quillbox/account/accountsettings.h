#pragma once

#include "account/modquillbox.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

class SecretStore;
class SettingsStore;

// The account settings in their stores: the server, the account name and the choice to remember
// the password in the settings file; a remembered password in the system's secret store, under
// its account and server, and only there. Passwords that older versions kept elsewhere are carried
// over once, into the first account. The window's one choice of its own, the readable view, is
// kept here too. What the person should be told (a store that cannot be used, a file that cannot
// be written) comes back as notices, for the window to show.
//
// `place` is where in the settings file the account is kept: nothing for the first account (the
// sections "User" and "Server"), "Account2/" for the second (accounts.h).
class AccountSettings
{
    Q_DECLARE_TR_FUNCTIONS(AccountSettings)
public:
    using Notices = QStringList;

    AccountSettings(SettingsStore &store, SecretStore &secrets, const QString &place = {});

    // The saved settings. A password that is not remembered is the one typed on the page.
    modQuillbox load(const QString &typedPassword, Notices &notices);
    // Writes the settings; false when the file could not be written.
    bool save(const modQuillbox &account, Notices &notices);

    // The slot the saved settings remember the password in; nothing when they remember none.
    std::optional<QString> savedPasswordSlot() const;
    // Removes the password from the slot the saved settings name.
    void forgetRememberedPassword(Notices &notices);

    // Writes what was saved to the file; false, with a notice, when it could not be written.
    static bool flush(SettingsStore &store, Notices &notices);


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
    void tellPasswordNotRemembered(const QString &reason, Notices &notices);
    QString clearPassword() const;

    SettingsStore &store;
    SecretStore &secrets;
    QString userSection;
    QString serverSection;
    // The passwords that older versions kept (in the clear in the settings file, in one slot for
    // every account, in a slot named after the server setting as typed) have been dealt with in
    // this run.
    bool olderPasswordsSettled = false;
    bool passwordWarningShown = false;
};
