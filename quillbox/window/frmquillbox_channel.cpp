// The command channel: one command line at a time, then a wait until the data received since
// forms the reply the caller expects, the server closes, or the socket fails.
#include "window/frmquillbox.h"

#include "platform/socketcontrol.h"

#include <QApplication>
#include <QPushButton>

namespace {
const QString StatusOk = QStringLiteral("+OK");
const QString StatusError = QStringLiteral("-ER");
const QString MultilineEnd = QStringLiteral("\r\n.\r\n");
}

void frmQuillbox::ClearReply()
{
    ReplyHead.clear();
    LastChunk.clear();
    ReplyBuffer.clear();
    ReplyTail.clear();
}

void frmQuillbox::SendCommand(const QString &text)
{
    ClearReply();
    // Nothing goes out on a connection that is gone; the wait that follows meets the error.
    tcpIn->SendData(text + QStringLiteral("\r\n"));
}

void frmQuillbox::tcpIn_DataArrival()
{
    const QString block = tcpIn->GetData();
    if (block.isEmpty())
        return;
    ReplyBuffer += block;
    LastChunk = block;
    ReplyHead = ReplyBuffer.left(3);
    ReplyTail = ReplyBuffer.right(5);
    sinceLastData.start();
}

void frmQuillbox::replyTimerFired()
{
    if (waitDepth == 0)
        return;
    // A question to the person (a server's certificate, say) holds the clock.
    if (QApplication::activeModalWidget()) {
        replyTimer.start(replyTimeoutMs);
        return;
    }
    const qint64 quiet = sinceLastData.elapsed();
    if (quiet < replyTimeoutMs) {
        replyTimer.start(int(replyTimeoutMs - quiet));
        return;
    }
    tcpIn_Error(10060, tr("No reply from the server within %1 seconds").arg(replyTimeoutMs / 1000.0));
}

void frmQuillbox::tcpIn_Close()
{
    SocketClosed = true;
}

void frmQuillbox::tcpIn_Error(int number, const QString &description)
{
    appendStatus(QStringLiteral("***Quillbox: TCP/IP Error %1: %2").arg(number).arg(description));
    SocketError = true;
}

// True when the exchange in progress cannot go on: the connection failed, or the window is
// closing.
bool frmQuillbox::exchangeBroken() const
{
    return SocketError || closeRequested;
}

void frmQuillbox::WaitReply(ReplyKind kind, QString &reply)
{
    ++waitDepth;
    sinceLastData.start();
    if (!replyTimer.isActive())
        replyTimer.start(replyTimeoutMs);
    const auto finish = [this] {
        // A close asked for during the wait happens once the waiting handler has returned.
        if (--waitDepth == 0 && closeRequested)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    const auto takeReply = [&] {
        appendStatus(LastChunk);
        reply = ReplyHead;
        finish();
    };

    for (;;) {
        // The completion test comes first: a reply that is already complete ends the wait even
        // when an error has been reported since.
        switch (kind) {
        case ReplyKind::ReplyStatus:
            if (ReplyHead == StatusOk || ReplyHead == StatusError)
                return takeReply();
            break;
        case ReplyKind::ReplyMultiline:
            if (ReplyHead == StatusError)
                return takeReply();
            if (ReplyTail == MultilineEnd)
                return finish();
            break;
        case ReplyKind::ReplyClosed:
            if (SocketClosed) {
                reply = StatusOk;
                return finish();
            }
            break;
        }

        // A server that has closed the connection will never complete this reply.
        if (SocketClosed && !SocketError)
            tcpIn_Error(10054, tr("The server closed the connection before its reply was complete"));
        if (SocketError) {
            tcpIn->Close();
            cmdConnect->setEnabled(true);
            return finish();
        }
        if (closeRequested)
            return finish();

        // Sleep until something happens (data, a click, the time limit) instead of spinning.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
