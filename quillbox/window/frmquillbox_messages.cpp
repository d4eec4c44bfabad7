// Operations on the chosen messages: details, bodies fetched once and kept and shown raw or
// readable, and deletion marks.
#include "window/frmquillbox.h"

#include "mailbox/mailboxjob.h"
#include "mailbox/messagetable.h"
#include "message/readableview.h"
#include "platform/subjecttable.h"
#include "platform/textview.h"
#include "text/elide.h"
#include "text/storedmessage.h"
#include "window/messagelistmodel.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// The message of the current row, whose details are shown; 0 when there is none.
qint32 frmQuillbox::selectedMessage() const
{
    return MessageListModel::messageOf(lstHeaders->currentIndex());
}

// Every message chosen in the list, in the server's order: the rows may be sorted otherwise.
QList<qint32> frmQuillbox::selectedMessages() const
{
    QList<qint32> chosen;
    for (const QModelIndex &row : lstHeaders->selectionModel()->selectedRows()) {
        if (const qint32 message = MessageListModel::messageOf(row))
            chosen << message;
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void frmQuillbox::ShowBody(qint32 n)
{
    if (mailbox.table().isRetrieved(n)) {
        showMessage(n);
        return;
    }
    MailboxJob *retrieving = mailbox.retrieve(n);
    if (!retrieving)
        return;
    // The body is shown when it is in, if its message is still the one chosen.
    connect(retrieving, &MailboxJob::finished, this, [this, n] {
        if (selectedMessage() == n && mailbox.table().isRetrieved(n))
            showMessage(n);
    });
}

// The body box shows the reply as received, or, when the person chose it, the message made
// readable from the bytes the server sent; the message kept is the same either way.
void frmQuillbox::showMessage(qint32 n)
{
    const MessageTable::RetrievedMessage retrieved = mailbox.table().retrieved(n);
    if (!chkReadable->isChecked() || retrieved.BodyRefused) {
        txtOutput->setPlainText(retrieved.Body);
        return;
    }
    if (const std::optional<QByteArray> held = mailbox.heldMessage(n)) {
        txtOutput->setPlainText(readableView(*held));
        return;
    }
    // A body that is not all UTF-8 (Latin-1 in 8 bits, say) is read from its bytes, asked for once
    // more; until they are in, and without a connection, from its text.
    txtOutput->setPlainText(readableView(storedMessage(retrieved.Body.toUtf8())));
    if (MailboxJob *fetching = mailbox.fetchHeldMessage(n)) {
        connect(fetching, &MailboxJob::finished, this, [this, n] {
            if (selectedMessage() == n && chkReadable->isChecked() && mailbox.heldMessage(n))
                showMessage(n);
        });
    }
}

void frmQuillbox::lstHeaders_Click()
{
    const qint32 m = selectedMessage();
    updateEnabledState();
    if (m == 0)
        return;
    showDetails(m);
    if (mailbox.table().isRetrieved(m))
        ShowBody(m);
    else
        txtOutput->clear();
}

// The sender, date and size of a message; a long field shows from its start.
void frmQuillbox::showDetails(qint32 message)
{
    const MessageEntry &entry = mailbox.messages()[message];
    for (const auto &[box, field] : {std::pair{txtFrom, entry.From()}, std::pair{txtDate, entry.Date()}}) {
        box->setText(elided(field, MessageListModel::ShownFieldLimit));
        box->setCursorPosition(0);
    }
    txtBytes->setText(QString::number(entry.Bytes));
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
    if (const std::optional<QString> problem = view.setReadableView(chkReadable->isChecked()))
        showNotices({tr("The settings could not be saved.\n\n%1").arg(*problem)});
    if (const qint32 m = selectedMessage(); m > 0 && mailbox.table().isRetrieved(m))
        showMessage(m);
}
