// The account settings: loading them from the stores onto the Settings page, tracking edits,
// saving them, and making sure they are complete before a connection. A remembered password is
// kept in the secret store under its account and server, and only there.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "platform/tabstrip.h"
#include "text/numbers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace {
const QString User = QStringLiteral("User");
const QString Server = QStringLiteral("Server");
const QString PersistKey = QStringLiteral("PersistPW");
// Where older versions kept the password: in the settings file in the clear, and later in one
// secret-store slot for every account, both under this name.
const QString OlderPasswordKey = QStringLiteral("PW");

// "PersistPW" is the number at the start of the stored text; any number but 0 means the
// password is remembered, and the check box shows 0, 1 or 2.
quint8 persistFromText(const QString &text)
{
    const auto number = roundToInt32(leadingNumber(text));
    if (!number || *number == 0)
        return 0;
    return quint8(std::clamp<qint32>(*number, 1, 255));
}

Qt::CheckState checkStateFor(quint8 persist)
{
    switch (persist) {
    case 0:
        return Qt::Unchecked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Checked;
    }
}

quint8 persistFromCheckState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Checked:
        return 1;
    }
    return 0;
}

// The secret-store slot of the password by the saved settings; nothing when they do not
// remember it.
std::optional<QString> savedPasswordSlot(const SettingsStore &store)
{
    if (persistFromText(store.GetSetting(User, PersistKey, QStringLiteral("0"))) == 0)
        return std::nullopt;
    return passwordKey(store.GetSetting(User, QStringLiteral("ID"), QString()),
                       store.GetSetting(Server, QStringLiteral("Address"), QString()));
}

// A password that an older version left in the settings file in the clear.
QString clearPassword(const SettingsStore &store)
{
    return store.GetSetting(User, OlderPasswordKey, QString());
}
}

void frmQuillbox::Form_Initialize()
{
    GetINI();
}

void frmQuillbox::GetINI()
{
    mod.ID = store.GetSetting(User, QStringLiteral("ID"), QString());
    mod.PersistPW = persistFromText(store.GetSetting(User, PersistKey, QStringLiteral("0")));
    mod.Server = store.GetSetting(Server, QStringLiteral("Address"), QString());
    if (mod.PersistPW != 0) {
        mod.PW = rememberedPassword();
    } else {
        mod.PW = txtPW->text();
        if (!olderPasswordsSettled)
            settleOlderPasswords();   // not to be remembered, so not kept in the clear either
    }
    mod.Configured = !mod.Server.isEmpty() && !mod.ID.isEmpty() && !mod.PW.isEmpty();

    // These raise the change handlers like typing does, so a load that changes the page leaves
    // the settings marked as edited.
    txtServer->setText(mod.Server);
    txtID->setText(mod.ID);
    txtPW->setText(mod.PW);
    chkPersistPW->setCheckState(checkStateFor(mod.PersistPW));
    cmdSave->setEnabled(false);
}

// One read of the account's own slot. Until the passwords of older versions are settled, a
// password missing there is looked for where they kept it.
QString frmQuillbox::rememberedPassword()
{
    const QString slot = passwordKey(mod.ID, mod.Server);
    const SecretStore::ReadResult remembered = secrets.readSecret(slot);
    switch (remembered.status) {
    case SecretStore::Status::Found:
        if (!olderPasswordsSettled)
            settleOlderPasswords();
        return remembered.secret;
    case SecretStore::Status::Missing:
        return olderPasswordsSettled ? QString() : moveOlderPassword(slot);
    case SecretStore::Status::Unavailable:
        break;
    }
    return passwordWithoutSecretStore(remembered.error);
}

// Carries a password kept by an older version over into the account's own slot: from the slot
// that served every account, or else from the settings file.
QString frmQuillbox::moveOlderPassword(const QString &slot)
{
    const SecretStore::ReadResult shared = secrets.readSecret(OlderPasswordKey);
    if (shared.status == SecretStore::Status::Unavailable)
        return passwordWithoutSecretStore(shared.error);
    const QString older = shared.secret.isEmpty() ? clearPassword(store) : shared.secret;
    if (!older.isEmpty()) {
        if (const QString problem = secrets.writeSecret(slot, older); !problem.isEmpty()) {
            tellPasswordNotRemembered(problem);   // it stays where it was until a later load
            return older;
        }
    }
    if (shared.status == SecretStore::Status::Found)
        forgetPassword(OlderPasswordKey);
    settleOlderPasswords();
    return older;
}

// A password an older version left in the clear still serves, and stays in the file until the
// secret store takes it; otherwise what is in the box serves until Quillbox ends.
QString frmQuillbox::passwordWithoutSecretStore(const QString &reason)
{
    tellPasswordNotRemembered(reason);
    const QString clear = clearPassword(store);
    return clear.isEmpty() ? txtPW->text() : clear;
}

// The older versions' passwords are dealt with for this run: one left in the clear goes out of
// the settings file at once.
void frmQuillbox::settleOlderPasswords()
{
    olderPasswordsSettled = true;
    if (clearPassword(store).isEmpty())
        return;
    store.DeleteSetting(User, OlderPasswordKey);
    flushSettings();
}

void frmQuillbox::PutINI()
{
    const std::optional<QString> rememberedIn = savedPasswordSlot(store);
    mod.Server = txtServer->text().trimmed();
    mod.ID = txtID->text().trimmed();
    mod.PW = txtPW->text();
    mod.PersistPW = persistFromCheckState(chkPersistPW->checkState());

    store.SaveSetting(User, QStringLiteral("ID"), mod.ID);
    store.SaveSetting(User, PersistKey, QString::number(mod.PersistPW));
    store.SaveSetting(Server, QStringLiteral("Address"), mod.Server);
    // A password never stays in the settings file in the clear.
    store.DeleteSetting(User, OlderPasswordKey);
    if (mod.PersistPW != 0) {
        const QString slot = passwordKey(mod.ID, mod.Server);
        if (const QString problem = secrets.writeSecret(slot, mod.PW); !problem.isEmpty())
            tellPasswordNotRemembered(problem);
        else if (rememberedIn && *rememberedIn != slot)
            forgetPassword(*rememberedIn);   // the account or the server changed
    } else if (rememberedIn) {
        forgetPassword(*rememberedIn);   // remembering turned off
    }

    if (!flushSettings())
        cmdSave->setEnabled(true);   // the edits are still on the page: let the user try again
}

bool frmQuillbox::flushSettings()
{
    const std::optional<QString> problem = store.Flush();
    if (problem)
        MsgBox(this, tr("The settings could not be saved.\n\n%1").arg(*problem));
    return !problem;
}

void frmQuillbox::forgetPassword(const QString &slot)
{
    if (const QString problem = secrets.deleteSecret(slot); !problem.isEmpty())
        MsgBox(this, tr("The system's secret store could not forget the password (%1).\n\nIf it still "
                        "holds one under \"%2\", remove it there with the keyring's own tool.")
                         .arg(problem, slot));
}

// Once a run: a store that cannot be used rarely comes back within the run.
void frmQuillbox::tellPasswordNotRemembered(const QString &reason)
{
    if (passwordWarningShown)
        return;
    passwordWarningShown = true;
    const QString where =
        clearPassword(store).isEmpty()
            ? tr("It is not saved anywhere. Quillbox uses the password in the box until it ends; "
                 "after that it has to be typed again.")
            : tr("The password that an older version of Quillbox kept in the clear in the settings "
                 "file (%1) stays there for now, and is moved into the secret store once it can be. "
                 "Saving the settings takes it out of the file.")
                  .arg(store.fileName());
    MsgBox(this, tr("The password cannot be remembered: the system's secret store is not available "
                    "(%1).\n\n%2")
                     .arg(reason, where));
}

bool frmQuillbox::EnsureSettings()
{
    GetINI();
    if (mod.Configured)
        return true;
    tabOutput->SelectItem(3);
    tabOutput_Click();
    return mod.Configured;   // only a load sets it, so this is still false
}

void frmQuillbox::markSettingsDirty()
{
    cmdSave->setEnabled(true);
}

void frmQuillbox::txtServer_Change() { markSettingsDirty(); }
void frmQuillbox::txtID_Change() { markSettingsDirty(); }
void frmQuillbox::txtPW_Change() { markSettingsDirty(); }
void frmQuillbox::chkPersistPW_Click() { markSettingsDirty(); }

void frmQuillbox::cmdSave_Click()
{
    cmdSave->setEnabled(false);
    PutINI();
}
