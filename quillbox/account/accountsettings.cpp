#include "account/accountsettings.h"

#include "account/settingsnames.h"
#include "stores/secretstore.h"
#include "stores/settingsstore.h"
#include "text/numbers.h"
#include "text/serveraddress.h"

#include <algorithm>
#include <optional>

namespace {
namespace Names = SettingsNames;

// "PersistPW" is the number at the start of the stored text; any number but 0 means the
// password is remembered, and the check box shows 0, 1 or 2.
quint8 persistFromText(const QString &text)
{
    const auto number = roundToInt32(leadingNumber(text));
    if (!number || *number == 0)
        return 0;
    return quint8(std::clamp<qint32>(*number, 1, 255));
}

}

AccountSettings::AccountSettings(SettingsStore &store, SecretStore &secrets, const QString &place)
    : store(store)
    , secrets(secrets)
    , userSection(place + Names::User)
    , serverSection(place + Names::Server)
    // Older versions knew one account, the first.
    , olderPasswordsSettled(!place.isEmpty())
{
}

// The slot of the password by the saved settings; nothing when they do not remember it.
std::optional<QString> AccountSettings::savedPasswordSlot() const
{
    if (persistFromText(store.GetSetting(userSection, Names::PersistPassword, QStringLiteral("0"))) == 0)
        return std::nullopt;
    return passwordSlot(store.GetSetting(userSection, Names::Id, QString()),
                        store.GetSetting(serverSection, Names::Address, QString()));
}

QString AccountSettings::passwordSlot(const QString &account, const QString &serverSetting)
{
    return account + u'@' + serverKey(serverSetting);
}

modQuillbox AccountSettings::load(const QString &typedPassword, Notices &notices)
{
    modQuillbox account;
    account.ID = store.GetSetting(userSection, Names::Id, QString());
    account.PersistPW = persistFromText(store.GetSetting(userSection, Names::PersistPassword, QStringLiteral("0")));
    account.Server = store.GetSetting(serverSection, Names::Address, QString());
    if (account.PersistPW != 0) {
        account.PW = rememberedPassword(account, typedPassword, notices);
    } else {
        account.PW = typedPassword;
        if (!olderPasswordsSettled)
            settleOlderPasswords(notices);   // not to be remembered, so not kept in the clear either
    }
    account.Configured = !account.Server.isEmpty() && !account.ID.isEmpty() && !account.PW.isEmpty();
    return account;
}

// One read of the account's own slot. Until the passwords of older versions are settled, a
// password missing there is looked for where they kept it.
QString AccountSettings::rememberedPassword(const modQuillbox &account, const QString &typedPassword,
                                            Notices &notices)
{
    const QString slot = passwordSlot(account.ID, account.Server);
    const SecretStore::ReadResult remembered = secrets.readSecret(slot);
    switch (remembered.status) {
    case SecretStore::Status::Found:
        if (!olderPasswordsSettled)
            settleOlderPasswords(notices);
        return remembered.secret;
    case SecretStore::Status::Missing:
        return olderPasswordsSettled ? QString() : moveOlderPassword(account, slot, typedPassword, notices);
    case SecretStore::Status::Unavailable:
        break;
    }
    return passwordWithoutSecretStore(remembered.error, typedPassword, notices);
}

// Carries a password kept by an older version over into the account's own slot: from the slot
// named after the server setting as typed, from the slot that served every account, or else from
// the settings file.
QString AccountSettings::moveOlderPassword(const modQuillbox &account, const QString &slot,
                                           const QString &typedPassword, Notices &notices)
{
    QStringList olderSlots{account.ID + u'@' + account.Server, Names::OlderPassword};
    olderSlots.removeAll(slot);
    QString older;
    QStringList found;
    for (const QString &olderSlot : std::as_const(olderSlots)) {
        const SecretStore::ReadResult kept = secrets.readSecret(olderSlot);
        if (kept.status == SecretStore::Status::Unavailable)
            return passwordWithoutSecretStore(kept.error, typedPassword, notices);
        if (kept.status == SecretStore::Status::Found) {
            found << olderSlot;
            if (older.isEmpty())
                older = kept.secret;
        }
    }
    if (older.isEmpty())
        older = clearPassword();
    if (!older.isEmpty()) {
        if (const std::optional<QString> problem = secrets.writeSecret(slot, older)) {
            tellPasswordNotRemembered(*problem, notices);   // it stays where it was until a later load
            return older;
        }
    }
    for (const QString &olderSlot : std::as_const(found))
        forgetPassword(olderSlot, notices);
    settleOlderPasswords(notices);
    return older;
}

// A password an older version left in the clear still serves, and stays in the file until the
// secret store takes it; otherwise what is in the box serves until Quillbox ends.
QString AccountSettings::passwordWithoutSecretStore(const QString &reason, const QString &typedPassword,
                                                    Notices &notices)
{
    tellPasswordNotRemembered(reason, notices);
    const QString clear = clearPassword();
    return clear.isEmpty() ? typedPassword : clear;
}

// The older versions' passwords are dealt with for this run: one left in the clear goes out of
// the settings file at once.
void AccountSettings::settleOlderPasswords(Notices &notices)
{
    olderPasswordsSettled = true;
    if (clearPassword().isEmpty())
        return;
    store.DeleteSetting(userSection, Names::OlderPassword);
    flush(store, notices);
}

bool AccountSettings::save(const modQuillbox &account, Notices &notices)
{
    const std::optional<QString> rememberedIn = savedPasswordSlot();
    store.SaveSetting(userSection, Names::Id, account.ID);
    store.SaveSetting(userSection, Names::PersistPassword, QString::number(account.PersistPW));
    store.SaveSetting(serverSection, Names::Address, account.Server);
    // A password never stays in the settings file in the clear.
    store.DeleteSetting(userSection, Names::OlderPassword);
    if (account.PersistPW != 0) {
        const QString slot = passwordSlot(account.ID, account.Server);
        if (const std::optional<QString> problem = secrets.writeSecret(slot, account.PW))
            tellPasswordNotRemembered(*problem, notices);
        else if (rememberedIn && *rememberedIn != slot)
            forgetPassword(*rememberedIn, notices);   // the account or the server changed
    } else if (rememberedIn) {
        forgetPassword(*rememberedIn, notices);   // remembering turned off
    }
    return flush(store, notices);
}

void AccountSettings::forgetRememberedPassword(Notices &notices)
{
    if (const std::optional<QString> slot = savedPasswordSlot())
        forgetPassword(*slot, notices);
}

bool AccountSettings::flush(SettingsStore &store, Notices &notices)
{
    const std::optional<QString> problem = store.Flush();
    if (problem)
        notices << tr("The settings could not be saved.\n\n%1").arg(*problem);
    return !problem;
}

void AccountSettings::forgetPassword(const QString &slot, Notices &notices)
{
    if (const std::optional<QString> problem = secrets.deleteSecret(slot))
        notices << tr("The system's secret store could not forget the password (%1).\n\nIf it still "
                      "holds one under \"%2\", remove it there with the keyring's own tool.")
                       .arg(*problem, slot);
}

// Once a run: a store that cannot be used rarely comes back within the run.
void AccountSettings::tellPasswordNotRemembered(const QString &reason, Notices &notices)
{
    if (passwordWarningShown)
        return;
    passwordWarningShown = true;
    const QString where =
        clearPassword().isEmpty()
            ? tr("It is not saved anywhere. Quillbox uses the password in the box until it ends; "
                 "after that it has to be typed again.")
            : tr("The password that an older version of Quillbox kept in the clear in the settings "
                 "file (%1) stays there for now, and is moved into the secret store once it can be. "
                 "Saving the settings takes it out of the file.")
                  .arg(store.fileName());
    notices << tr("The password cannot be remembered: the system's secret store is not available "
                  "(%1).\n\n%2")
                   .arg(reason, where);
}

// A password that an older version left in the settings file in the clear.
QString AccountSettings::clearPassword() const
{
    return store.GetSetting(userSection, Names::OlderPassword, QString());
}
