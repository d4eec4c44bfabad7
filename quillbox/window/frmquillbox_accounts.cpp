// Several accounts: which one the Settings page shows and Connect uses, new ones, removing one,
// whether it is checked for new mail in the background, and coming to it from a notification.
#include "window/frmquillbox.h"

#include "mailbox/messagetable.h"
#include "platform/msgbox.h"
#include "platform/statusline.h"
#include "platform/subjecttable.h"
#include "platform/tabstrip.h"
#include "platform/textview.h"
#include "window/messagelistmodel.h"
#include "window/messagesortmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
// Twips become pixels at 15 to one, truncating: 345 twips give 23 px, 330 give 22.
constexpr int px(int twips) { return twips / 15; }
// Each of the four values is converted on its own, so twipRect(60, 330, 1560, 345) is the
// rectangle at (4, 22), 104 by 23 pixels.
QRect twipRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}
}

// On the Settings page, beside the account's frame: the accounts on the left, watching below.
void frmQuillbox::createAccountControls()
{
    // Every control here is made a child of fraHolder[2], so that frame has to exist before this
    // runs.
    QFrame *page = fraHolder[2];
    cboAccount = new QComboBox(page);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setToolTip(tr("The account the Settings page shows and Connect uses"));
    cboAccount->setGeometry(twipRect(60, 330, 1560, 345));
    lblAccount = new QLabel(tr("&Account:"), page);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    lblAccount->setBuddy(cboAccount);
    lblAccount->adjustSize();
    // The label sits just above the combo box: its own height plus 2 pixels above the box's top
    // edge at 22 px.
    lblAccount->move(px(60), px(330) - lblAccount->height() - 2);
    cmdAccountNew = new QPushButton(tr("Ne&w"), page);
    cmdAccountNew->setObjectName(QStringLiteral("cmdAccountNew"));
    cmdAccountNew->setToolTip(tr("Adds an account, to fill in here"));
    cmdAccountNew->setGeometry(twipRect(60, 750, 750, 375));
    cmdAccountRemove = new QPushButton(tr("Re&move"), page);
    cmdAccountRemove->setObjectName(QStringLiteral("cmdAccountRemove"));
    cmdAccountRemove->setToolTip(tr("Removes the account shown, with its remembered password"));
    cmdAccountRemove->setGeometry(twipRect(870, 750, 750, 375));

    chkWatch = new QCheckBox(tr("C&heck for new mail every"), page);
    chkWatch->setObjectName(QStringLiteral("chkWatch"));
    chkWatch->setToolTip(tr("Checks this account for new mail in the background and tells of it"));
    chkWatch->setGeometry(twipRect(1680, 2985, 2700, 345));
    // The box keeps its 180 px width unless its text needs more, as a longer translation may.
    chkWatch->resize(qMax(chkWatch->width(), chkWatch->sizeHint().width()), chkWatch->height());
    spnMinutes = new QSpinBox(page);
    spnMinutes->setObjectName(QStringLiteral("spnMinutes"));
    spnMinutes->setRange(Account::FewestMinutes, Account::MostMinutes);
    spnMinutes->setValue(Account::DefaultMinutes);
    spnMinutes->setToolTip(tr("Minutes between two checks"));
    // Placed from the check box's right edge rather than from twips, so it moves along when the
    // check box is widened.
    spnMinutes->setGeometry(QRect(chkWatch->geometry().right() + 4, px(2985), px(810), px(345)));
    lblMinutes = new QLabel(tr("minutes"), page);
    lblMinutes->setObjectName(QStringLiteral("lblMinutes"));
    lblMinutes->setBuddy(spnMinutes);
    lblMinutes->adjustSize();
    // Centred vertically on the spin box, whatever the label's height.
    lblMinutes->move(spnMinutes->geometry().right() + 4,
                     spnMinutes->y() + (spnMinutes->height() - lblMinutes->height()) / 2);
    cmdCheckNow = new QPushButton(tr("Check &now"), page);
    cmdCheckNow->setObjectName(QStringLiteral("cmdCheckNow"));
    cmdCheckNow->setToolTip(tr("Checks every watched account at once"));
    cmdCheckNow->setGeometry(twipRect(6960, 2970, 1215, 375));

    // The combo is filled before its activated signal is connected.
    fillAccounts();
    connect(cboAccount, &QComboBox::activated, this, &frmQuillbox::cboAccount_Click);
    connect(cmdAccountNew, &QPushButton::clicked, this, &frmQuillbox::cmdAccountNew_Click);
    connect(cmdAccountRemove, &QPushButton::clicked, this, &frmQuillbox::cmdAccountRemove_Click);
    // Watching and its minutes count as edits of the account, so settingsMayBeLeft asks about them
    // too.
    connect(chkWatch, &QCheckBox::stateChanged, this, &frmQuillbox::markSettingsDirty);
    connect(spnMinutes, &QSpinBox::valueChanged, this, &frmQuillbox::markSettingsDirty);
    // Signal to signal: the window itself checks nothing; whoever listens to checkNowRequested
    // does.
    connect(cmdCheckNow, &QPushButton::clicked, this, &frmQuillbox::checkNowRequested);
}

void frmQuillbox::fillAccounts()
{
    // Clearing and refilling would otherwise emit the combo's signals for every change.
    const QSignalBlocker filling(cboAccount);
    cboAccount->clear();
    for (const QString &key : accounts.keys())
        cboAccount->addItem(accounts.displayName(key), key);
    // findData gives -1 for a key not listed, and qMax turns that into the first entry.
    cboAccount->setCurrentIndex(qMax(0, cboAccount->findData(shownKey)));
}

// Edits of the account shown are never thrown away unasked; false when the person would rather
// stay with them.
bool frmQuillbox::settingsMayBeLeft()
{
    if (!settingsEdited())
        return true;
    // Yes saves and then leaves, No leaves and drops the edits; Cancel or closing the box keeps
    // the person on the page.
    switch (MsgBox(this, tr("The settings on the Settings page have changed and are not saved.\n\nSave them?"),
                   MsgBoxStyle::YesNoCancelQuestion)) {
    case MsgBoxAnswer::Yes:
        cmdSave_Click();
        return true;
    case MsgBoxAnswer::No:
        return true;
    default:
        return false;
    }
}

void frmQuillbox::cboAccount_Click()
{
    const QString key = cboAccount->currentData().toString();
    // activated also fires when the entry already shown is picked again, which must not reload it.
    if (key == shownKey)
        return;
    if (!settingsMayBeLeft()) {
        // Refilling puts the combo back on shownKey, undoing the person's pick.
        fillAccounts();
        return;
    }
    showAccount(key);
}

// The Settings page and the list change to another account: nothing of the last one stays shown.
void frmQuillbox::showAccount(const QString &key)
{
    // The key changes first, so the accountShown signal and GetINI both see the new account.
    shownKey = key;
    txtPW->clear();
    mailbox.clearMessages();
    txtOutput->clear();
    emit accountShown(shownKey);
    GetINI();
}

void frmQuillbox::cmdAccountNew_Click()
{
    if (!settingsMayBeLeft())
        return;
    Accounts::Notices notices;
    // add returns the new account's key; what it reports is shown before the page switches to it.
    shownKey = accounts.add(notices);
    showNotices(notices);
    fillAccounts();
    showAccount(shownKey);
    emit accountsChanged();
    showPage(3);   // the focus goes to the first empty box
}

void frmQuillbox::cmdAccountRemove_Click()
{
    const QString name = accounts.displayName(shownKey);
    // Anything but an explicit Yes leaves the account as it is.
    if (MsgBox(this, tr("Remove the account %1? Its remembered password, the certificates trusted for it and "
                        "its rules are forgotten. Nothing on the server changes.").arg(name),
               MsgBoxStyle::YesNoWarningNoDefault)
        != MsgBoxAnswer::Yes)
        return;
    Accounts::Notices notices;
    accounts.remove(shownKey, notices);
    showNotices(notices);
    // The account after removal is the first one left; this relies on keys() not being empty.
    shownKey = accounts.keys().constFirst();
    fillAccounts();
    showAccount(shownKey);
    emit accountsChanged();
    // The name was taken before removal, when displayName still knew the key.
    statusLine->showDone(tr("Removed the account %1").arg(name));
}

void frmQuillbox::openAccount(const QString &key, const QList<QByteArray> &uniqueIds)
{
    show();
    raise();
    activateWindow();
    // Decided once, before any switch, from the connection as it was when the window came up.
    const bool idle = mailbox.state() == Mailbox::State::Disconnected && !mailbox.isBusy();
    if (key != shownKey) {
        if (!idle)
            return;   // connected to another account: the person goes on with that one
        const int position = cboAccount->findData(key);
        if (position < 0)
            return;
        cboAccount->setCurrentIndex(position);
        // The person may refuse to leave unsaved edits, leaving shownKey unchanged; the check
        // below then stops here.
        cboAccount_Click();
        if (shownKey != key)
            return;
    }
    // Already listed and not busy: the messages can be chosen now.
    if (mailbox.state() == Mailbox::State::Ready && !mailbox.isBusy()) {
        chooseMessages(uniqueIds);
        return;
    }
    if (idle) {
        // Kept until the listing that the connection starts is done; while busy or connecting, the
        // ids are dropped.
        messagesToChoose = uniqueIds;
        cmdConnect_Click();
    }
}

// The messages of these unique ids, chosen in the list, the first of them current.
void frmQuillbox::chooseMessages(const QList<QByteArray> &uniqueIds)
{
    // The set is never shrunk, so the emptiness test only spares the loop when no ids were given.
    const QSet<QByteArray> wanted(uniqueIds.cbegin(), uniqueIds.cend());
    QItemSelection chosen;
    QModelIndex first;
    const MessageTable &messages = mailbox.table();
    // Message numbers run from 1 through count.
    for (qint32 n = 1; n <= messages.count() && !wanted.isEmpty(); ++n) {
        if (!wanted.contains(messages.uniqueIdOf(n)))
            continue;
        // The row is looked up through the sorted view; an invalid index means the message has no
        // row there and is skipped.
        const QModelIndex row = sortedMessages->indexOf(n);
        if (!row.isValid())
            continue;
        chosen.select(row, row);
        if (!first.isValid())
            first = row;
    }
    // When none of the ids is listed, the selection and focus stay as they were.
    if (!first.isValid())
        return;
    // The current row is set before the selection, so ClearAndSelect leaves exactly the chosen
    // rows selected.
    lstHeaders->setCurrentIndex(first);
    lstHeaders->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lstHeaders->scrollTo(first);
    lstHeaders->setFocus();
}
