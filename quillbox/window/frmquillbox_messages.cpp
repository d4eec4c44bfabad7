// Operations on single messages: details, bodies fetched once and kept, deletion marks.
#include "window/frmquillbox.h"

#include "platform/textview.h"
#include "text/elide.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

namespace {
using Shape = Pop3Session::Shape;
}

// The message of the selected entry; 0 when none is selected.
qint32 frmQuillbox::selectedMessage() const
{
    const int position = lstHeaders->currentRow();
    if (position < 0 || position + 1 >= Messages.size())
        return 0;
    return position + 1;
}

void frmQuillbox::ShowBody(qint32 n)
{
    if (Messages[n].Retrieved) {
        txtOutput->setPlainText(Messages[n].Body);
        return;
    }
    ServerHandler handler(*this);
    const auto progress = connect(pop3, &Pop3Session::progress, this, [this, n](qint64 received, qint64 expected) {
        if (sinceProgressShown.elapsed() < 100)
            return;
        const QLocale locale;
        showProgress(tr("message %1: %2 of %3")
                         .arg(n)
                         .arg(locale.formattedDataSize(received),
                              expected > 0 ? locale.formattedDataSize(expected) : tr("unknown size")));
    });
    sinceProgressShown.start();
    const Pop3Reply reply = pop3->exchange(QStringLiteral("RETR %1").arg(n), Shape::Text, Messages[n].Bytes);
    disconnect(progress);
    showProgress({});
    // A body cut off by a failed connection is never kept.
    if (stopAfterReply(reply) && reply.broken())
        return;
    // The message as the server sent it, or its refusal, is the body from now on.
    MessageEntry &entry = Messages[n];
    entry.Body = reply.ok() ? reply.text : reply.statusLine + QStringLiteral("\r\n");
    entry.Retrieved = true;
    txtOutput->setPlainText(entry.Body);
}

void frmQuillbox::lstHeaders_Click()
{
    const qint32 m = selectedMessage();
    updateEnabledState();
    if (m == 0)
        return;
    const MessageEntry &entry = Messages[m];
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
    const qint32 m = selectedMessage();
    if (serverHandlers > 0 || state != ConnectionState::Ready || m == 0)
        return;
    ShowBody(m);
}

void frmQuillbox::cmdDelete_Click()
{
    const qint32 m = selectedMessage();
    if (serverHandlers > 0 || state != ConnectionState::Ready || m == 0)
        return;
    ServerHandler handler(*this);
    if (!commandStep(QStringLiteral("DELE %1").arg(m), Shape::Status,
                     {{}, QStringLiteral("***Quillbox: DELE failure!"), {}}))
        return;
    Messages[m].Deleted = true;
    updateEnabledState();
}

void frmQuillbox::cmdRset_Click()
{
    if (serverHandlers > 0 || state != ConnectionState::Ready)
        return;
    ServerHandler handler(*this);
    if (!commandStep(QStringLiteral("RSET"), Shape::Status,
                     {{}, QStringLiteral("***Quillbox: RSET failure!"), {}}))
        return;
    for (MessageEntry &entry : Messages)
        entry.Deleted = false;
    updateEnabledState();
}
