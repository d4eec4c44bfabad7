// Operations on single messages: details, bodies fetched once and kept, deletion marks.
#include "window/frmquillbox.h"

#include "platform/textview.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString StatusOk = QStringLiteral("+OK");
}

void frmQuillbox::ShowBody(qint32 n)
{
    if (Messages[n].Retrieved) {
        txtOutput->setPlainText(Messages[n].Body);
        return;
    }
    SendCommand(QStringLiteral("RETR %1").arg(n));
    WaitReply(ReplyKind::ReplyMultiline, Reply);
    if (closeRequested)
        return;
    // Whatever arrived is the body from now on: the message, the server's refusal, or the part
    // received before the connection failed.
    MessageEntry &entry = Messages[n];
    entry.Body = ReplyBuffer;
    txtOutput->setPlainText(entry.Body);
    entry.Retrieved = true;
    if (disconnectRequested)
        cmdDC_Click();
}

void frmQuillbox::lstHeaders_Click()
{
    const int position = lstHeaders->currentRow();
    if (position < 0 || position + 1 >= Messages.size())
        return;
    const qint32 m = position + 1;
    const MessageEntry &entry = Messages[m];
    cmdDelete->setEnabled(!entry.Deleted);
    txtFrom->setText(entry.From);
    txtDate->setText(entry.Date);
    txtBytes->setText(QString::number(entry.Bytes));
    if (entry.Retrieved)
        ShowBody(m);
    else
        txtOutput->clear();
}

void frmQuillbox::lstHeaders_DblClick()
{
    const int position = lstHeaders->currentRow();
    if (waitDepth > 0 || position < 0 || position + 1 >= Messages.size())
        return;
    ShowBody(position + 1);
}

void frmQuillbox::cmdDelete_Click()
{
    const int position = lstHeaders->currentRow();
    if (waitDepth > 0 || position < 0 || position + 1 >= Messages.size())
        return;
    const qint32 m = position + 1;
    SendCommand(QStringLiteral("DELE %1").arg(m));
    WaitReply(ReplyKind::ReplyStatus, Reply);
    if (closeRequested)
        return;
    // A reply that never came is no success, whatever an earlier reply said.
    if (Reply != StatusOk || SocketError) {
        cmdDC_Click();
        appendStatus(QStringLiteral("***Quillbox: DELE failure!"));
        return;
    }
    cmdDelete->setEnabled(false);
    cmdRset->setEnabled(true);
    Messages[m].Deleted = true;
    if (disconnectRequested)
        cmdDC_Click();
}

void frmQuillbox::cmdRset_Click()
{
    if (waitDepth > 0)
        return;
    SendCommand(QStringLiteral("RSET"));
    WaitReply(ReplyKind::ReplyStatus, Reply);
    if (closeRequested)
        return;
    if (Reply != StatusOk || SocketError) {
        cmdDC_Click();
        appendStatus(QStringLiteral("***Quillbox: RSET failure!"));
        return;
    }
    for (qsizetype n = 1; n < Messages.size(); ++n)
        Messages[n].Deleted = false;
    cmdDelete->setEnabled(true);
    cmdRset->setEnabled(false);
    if (disconnectRequested)
        cmdDC_Click();
}
