// The Settings page: the account settings loaded onto it, edits tracked, saved, and made sure of
// before a connection. Where and how they are stored is the account layer's.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/tabstrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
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
    Accounts::Notices notices;
    shown = accounts.load(shownKey, txtPW->text(), notices);
    mod = shown.login;
    showNotices(notices);
    // These raise the change handlers like typing does, so a load that changes the page leaves
    // the settings marked as edited.
    txtServer->setText(mod.Server);
    txtID->setText(mod.ID);
    txtPW->setText(mod.PW);
    chkPersistPW->setCheckState(checkStateFor(mod.PersistPW));
    chkWatch->setChecked(shown.watched);
    spnMinutes->setValue(shown.minutes);
    cmdSave->setEnabled(false);
}

void frmQuillbox::PutINI()
{
    mod.Server = txtServer->text().trimmed();
    mod.ID = txtID->text().trimmed();
    mod.PW = txtPW->text();
    mod.PersistPW = persistFromCheckState(chkPersistPW->checkState());
    shown.login = mod;
    shown.watched = chkWatch->isChecked();
    shown.minutes = spnMinutes->value();
    Accounts::Notices notices;
    const bool saved = accounts.save(shown, notices);
    showNotices(notices);
    if (!saved)
        cmdSave->setEnabled(true);   // the edits are still on the page: let the user try again
    fillAccounts();   // its name may have changed
    emit accountsChanged();
}

void frmQuillbox::showNotices(const QStringList &notices)
{
    for (const QString &notice : notices)
        MsgBox(this, notice);
}

bool frmQuillbox::EnsureSettings()
{
    GetINI();
    if (mod.Configured)
        return true;
    showPage(3);
    return mod.Configured;   // only a load sets it, so this is still false
}

// Edits on the page that a save would keep: a password that is not remembered is not kept, so
// typing one is no edit to save.
bool frmQuillbox::settingsEdited() const
{
    if (!cmdSave->isEnabled())
        return false;
    const bool remembered = chkPersistPW->checkState() != Qt::Unchecked;
    return txtServer->text().trimmed() != mod.Server || txtID->text().trimmed() != mod.ID
        || chkPersistPW->checkState() != checkStateFor(mod.PersistPW) || (remembered && txtPW->text() != mod.PW)
        || chkWatch->isChecked() != shown.watched || spnMinutes->value() != shown.minutes;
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
