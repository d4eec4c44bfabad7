// Operations on single messages: details, bodies fetched once and kept, deletion marks.
#include "window/frmquillbox.h"

#include "platform/textview.h"
#include "text/elide.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The message of the selected entry; 0 when none is selected.
qint32 frmQuillbox::selectedMessage() const
{
    const int position = lstHeaders->currentRow();
    if (position < 0 || position + 1 >= mailbox->messages().size())
        return 0;
    return position + 1;
}

void frmQuillbox::ShowBody(qint32 n)
{
    const bool kept = mailbox->messages()[n].Retrieved;
    const bool retrieved = mailbox->retrieve(n);
    if (!kept)
        showProgress({});
    if (retrieved)
        txtOutput->setPlainText(mailbox->messages()[n].Body);
}

void frmQuillbox::lstHeaders_Click()
{
    const qint32 m = selectedMessage();
    updateEnabledState();
    if (m == 0)
        return;
    const MessageEntry &entry = mailbox->messages()[m];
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
    if (const qint32 m = selectedMessage())
        mailbox->markForDeletion({m});
}

void frmQuillbox::cmdRset_Click()
{
    mailbox->resetMarks();
}
