// Operations on the chosen messages: details, bodies fetched once and kept and shown raw or
// readable, deletion marks and how the list shows them.
#include "window/frmquillbox.h"

#include "message/readableview.h"
#include "platform/subjectlist.h"
#include "mailbox/mailboxjob.h"
#include "platform/textview.h"
#include "text/elide.h"
#include "text/storedmessage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// The message of the current entry, whose details are shown; 0 when there is none.
qint32 frmQuillbox::selectedMessage() const
{
    const int position = lstHeaders->currentRow();
    if (position < 0 || position + 1 >= mailbox.messages().size())
        return 0;
    return position + 1;
}

// Every message chosen in the list, in their order.
QList<qint32> frmQuillbox::selectedMessages() const
{
    QList<qint32> chosen;
    for (const QModelIndex &index : lstHeaders->selectionModel()->selectedIndexes()) {
        if (index.row() + 1 < mailbox.messages().size())
            chosen << index.row() + 1;
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void frmQuillbox::ShowBody(qint32 n)
{
    if (mailbox.messages()[n].Retrieved) {
        showMessage(n);
        return;
    }
    MailboxJob *retrieving = mailbox.retrieve(n);
    if (!retrieving)
        return;
    // The body is shown when it is in, if its message is still the one chosen.
    connect(retrieving, &MailboxJob::finished, this, [this, n] {
        if (selectedMessage() == n && mailbox.messages()[n].Retrieved)
            showMessage(n);
    });
}

// The body box shows the reply as received, or, when the person chose it, the message made
// readable; the message kept is the same either way.
void frmQuillbox::showMessage(qint32 n)
{
    const MessageEntry &entry = mailbox.messages()[n];
    if (!chkReadable->isChecked() || entry.BodyRefused) {
        txtOutput->setPlainText(entry.Body);
        return;
    }
    // A body that was not all UTF-8 is shown from its text; saving takes the server's bytes.
    txtOutput->setPlainText(readableView(storedMessage(entry.Body.toUtf8())));
}

void frmQuillbox::lstHeaders_Click()
{
    const qint32 m = selectedMessage();
    updateEnabledState();
    if (m == 0)
        return;
    const MessageEntry &entry = mailbox.messages()[m];
    // A long field shows from its start.
    for (const auto &[box, field] : {std::pair{txtFrom, &entry.From}, std::pair{txtDate, &entry.Date}}) {
        box->setText(elided(*field, ShownFieldLimit));
        box->setCursorPosition(0);
    }
    txtBytes->setText(QString::number(entry.Bytes));
    if (entry.Retrieved)
        ShowBody(m);
    else
        txtOutput->clear();
}

void frmQuillbox::lstHeaders_DblClick()
{
    if (const qint32 m = selectedMessage())
        ShowBody(m);
}

void frmQuillbox::cmdDelete_Click()
{
    mailbox.markForDeletion(selectedMessages());
}

void frmQuillbox::cmdRset_Click()
{
    mailbox.resetMarks();
}

void frmQuillbox::chkReadable_Click()
{
    AccountSettings::Notices notices;
    account.setReadableView(chkReadable->isChecked(), notices);
    showNotices(notices);
    if (const qint32 m = selectedMessage(); m > 0 && mailbox.messages()[m].Retrieved)
        showMessage(m);
}

// The list's item of a message, whether it is in the list already or still waits for its batch.
QListWidgetItem *frmQuillbox::itemOf(qint32 message) const
{
    const int row = message - 1;
    if (row < lstHeaders->count())
        return lstHeaders->item(row);
    return pendingEntries.value(row - lstHeaders->count());
}

// A marked entry keeps its text and its place; it is struck through and greyed, on the item itself
// so that screen readers announce it and tests can read it.
void frmQuillbox::showMark(qint32 message)
{
    QListWidgetItem *item = itemOf(message);
    if (!item)
        return;
    const bool marked = mailbox.messages()[message].Deleted;
    QFont font = lstHeaders->font();
    font.setStrikeOut(marked);
    item->setFont(font);
    if (marked) {
        item->setForeground(lstHeaders->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setData(Qt::AccessibleTextRole, tr("%1, marked for deletion").arg(item->text()));
        item->setData(Qt::AccessibleDescriptionRole, tr("Marked for deletion"));
    } else {
        item->setData(Qt::ForegroundRole, QVariant());
        item->setData(Qt::AccessibleTextRole, QVariant());
        item->setData(Qt::AccessibleDescriptionRole, QVariant());
    }
}
