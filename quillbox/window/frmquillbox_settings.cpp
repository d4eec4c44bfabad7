// The account settings: loading them from the stores onto the Settings page, tracking edits,
// saving them, and making sure they are complete before a connection.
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

namespace {
const QString User = QStringLiteral("User");
const QString Server = QStringLiteral("Server");
// The remembered password's name in the secret store; older stores kept it in the settings file
// under the same key.
const QString PasswordKey = QStringLiteral("PW");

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
}

void frmQuillbox::Form_Initialize()
{
    GetINI();
}

void frmQuillbox::GetINI()
{
    mod.ID = store.GetSetting(User, QStringLiteral("ID"), QString());
    mod.PersistPW = persistFromText(store.GetSetting(User, QStringLiteral("PersistPW"), QStringLiteral("0")));
    if (mod.PersistPW != 0) {
        const SecretStore::ReadResult remembered = secrets.readSecret(PasswordKey);
        if (remembered.status == SecretStore::Status::Found)
            mod.PW = remembered.secret;
        else if (const QString older = store.GetSetting(User, PasswordKey, QString()); !older.isEmpty())
            mod.PW = older;   // kept in the clear by an older version; the next save moves it
        else if (remembered.status == SecretStore::Status::Unavailable)
            mod.PW = txtPW->text();   // it could not be remembered: keep what was typed
        else
            mod.PW.clear();
    } else {
        mod.PW = txtPW->text();
    }
    mod.Server = store.GetSetting(Server, QStringLiteral("Address"), QString());
    mod.Configured = !mod.Server.isEmpty() && !mod.ID.isEmpty() && !mod.PW.isEmpty();

    // These raise the change handlers like typing does, so a load that changes the page leaves
    // the settings marked as edited.
    txtServer->setText(mod.Server);
    txtID->setText(mod.ID);
    txtPW->setText(mod.PW);
    chkPersistPW->setCheckState(checkStateFor(mod.PersistPW));
    cmdSave->setEnabled(false);
}

void frmQuillbox::PutINI()
{
    mod.Server = txtServer->text().trimmed();
    mod.ID = txtID->text().trimmed();
    mod.PW = txtPW->text();
    mod.PersistPW = persistFromCheckState(chkPersistPW->checkState());

    store.SaveSetting(User, QStringLiteral("ID"), mod.ID);
    store.SaveSetting(User, QStringLiteral("PersistPW"), QString::number(mod.PersistPW));
    if (mod.PersistPW != 0) {
        if (const QString problem = secrets.writeSecret(PasswordKey, mod.PW); !problem.isEmpty())
            tellPasswordNotRemembered(problem);
    }
    // A password never stays in the settings file in the clear.
    store.DeleteSetting(User, PasswordKey);
    store.SaveSetting(Server, QStringLiteral("Address"), mod.Server);

    if (const auto problem = store.Flush()) {
        MsgBox(this, tr("The settings could not be saved.\n\n%1").arg(*problem));
        cmdSave->setEnabled(true);   // the edits are still on the page: let the user try again
        return;
    }
    SettingsDirty = false;
}

void frmQuillbox::tellPasswordNotRemembered(const QString &reason)
{
    if (passwordWarningShown)
        return;
    passwordWarningShown = true;
    MsgBox(this, tr("The password cannot be remembered: the system's secret store is not available "
                    "(%1).\n\nIt is not saved anywhere. Quillbox uses the password in the box "
                    "until it ends; after that it has to be typed again.")
                     .arg(reason));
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
    SettingsDirty = true;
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
