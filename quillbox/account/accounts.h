#pragma once

#include "account/account.h"
#include "account/rememberedanswers.h"

#include <QCoreApplication>
#include <QStringList>

#include <map>
#include <memory>

class AccountSettings;
class SecretStore;
class SettingsStore;

// The accounts in the settings file and the secret store. The first account is kept where the
// one account always was ("[User] ID", "[Server] Address", "[Certificates]", ...), so settings of
// older versions load as they are; every other account in a section of its own, "Account2",
// "Account3", ... (settingsnames.h). An account is named by its key, "Account1" for the first;
// the key stays while the account exists, except when the first account is removed and the next
// takes its place.
//
// Beside the settings file, each account may have a file of the message ids a background check
// has seen ("Account2.seen", seenids.h); it goes with the account.
class Accounts
{
    Q_DECLARE_TR_FUNCTIONS(Accounts)
public:
    using Notices = QStringList;

    Accounts(SettingsStore &store, SecretStore &secrets);
    ~Accounts();
    Accounts(const Accounts &) = delete;
    Accounts &operator=(const Accounts &) = delete;

    // The keys in order: the first account, then the others by number. Never empty: without any
    // settings there is the first account, empty.
    QStringList keys() const;
    bool contains(const QString &key) const { return keys().contains(key); }

    // The account as saved. Its password is the remembered one, or `typedPassword` when it is
    // not remembered (AccountSettings::load).
    Account load(const QString &key, const QString &typedPassword, Notices &notices);
    // Writes the account to the place its key names; false when the file could not be written.
    bool save(const Account &account, Notices &notices);
    // A new account, empty and not watched, written at once: its key.
    QString add(Notices &notices);
    // Forgets the account: its settings, its remembered answers, its seen ids, and its remembered
    // password unless another account uses the same slot. When the first account goes and others
    // stay, the one with the lowest number moves into the first account's place, its seen ids
    // with it, and is "Account1" from then on; the only account left is emptied. False when the
    // file could not be written.
    bool remove(const QString &key, Notices &notices);

    // The name the account is shown by (Account::displayName), read from the settings file alone:
    // no password is asked for.
    QString displayName(const QString &key) const;
    // Whether the account is checked for new mail in the background, read without its password.
    bool isWatched(const QString &key) const;
    // The answers remembered for the account's servers; the object reads and writes the store
    // while the Accounts live.
    RememberedAnswers answers(const QString &key) const;
    // Where in the settings file the account keeps a section of its own: `section` for the first
    // account, "AccountN/section" for the others.
    static QString sectionOf(const QString &key, const QString &section) { return placeOf(key) + section; }
    // The file beside the settings file that keeps the ids a background check has seen.
    QString seenIdsPath(const QString &key) const;

private:
    static QString placeOf(const QString &key);
    QList<int> otherNumbers() const;
    AccountSettings &settingsOf(const QString &key);
    void forgetPassword(const QString &key, Notices &notices);
    void clearPlace(const QString &key);
    void moveIntoFirstPlace(const QString &key);

    SettingsStore &store;
    SecretStore &secrets;
    std::map<QString, std::unique_ptr<AccountSettings>> settings;
};
