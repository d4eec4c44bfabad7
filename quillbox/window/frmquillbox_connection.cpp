// The life of a connection: log in, count the messages, list every header, and end with QUIT.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/socketcontrol.h"
#include "platform/textview.h"
#include "text/messageheader.h"
#include "text/replyfields.h"
#include "text/serveraddress.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString StatusOk = QStringLiteral("+OK");
}

void frmQuillbox::cmdConnect_Click()
{
    if (waitDepth > 0)
        return;   // a command is already waiting for its reply
    lstHeaders->clear();
    txtOutput->clear();
    txtStatus->clear();
    txtFrom->clear();
    txtDate->clear();
    txtBytes->clear();
    Messages = QVector<MessageEntry>(1);
    SocketError = false;
    cmdSave->setEnabled(false);
    SocketClosed = false;
    disconnectRequested = false;
    if (!EnsureSettings())
        return;
    if (SettingsDirty)
        GetINI();
    if (!Login())
        return;
    if (!FetchHeaders())
        return;
    lstHeaders->setEnabled(true);
}

bool frmQuillbox::Login()
{
    cmdConnect->setEnabled(false);
    ClearReply();

    std::optional<SocketControl::Failure> refused;
    if (const auto address = parseServerAddress(mod.Server)) {
        const QString server = QStringLiteral("%1:%2").arg(address->host).arg(address->port);
        tcpIn->setCertificateCheck([this, server](const QSslCertificate &certificate,
                                                  const QList<QSslError> &problems) {
            return trustCertificate(server, certificate, problems);
        });
        refused = tcpIn->Connect(address->host, address->port,
                                 address->implicitTls ? SocketControl::Security::ImplicitTls
                                                      : SocketControl::Security::Plain);
    } else {
        refused = SocketControl::Failure{10022, tr("The server address \"%1\" is not a host name, "
                                                   "host:port or [IPv6 address]:port")
                                                    .arg(mod.Server)};
    }
    if (refused) {
        // Refused before anything happened: say why, and let the user try again.
        tcpIn_Error(refused->number, refused->description);
        cmdConnect->setEnabled(true);
        return false;
    }

    // The greeting and the account name: a refusal is reported before the disconnection.
    const auto acceptedBeforePassword = [this] {
        if (exchangeBroken())
            return false;
        if (Reply == StatusOk)
            return true;
        appendStatus(QStringLiteral("Quillbox: Login failure!"));
        cmdDC_Click();
        return false;
    };

    WaitReply(ReplyKind::ReplyStatus, Reply);   // the greeting
    if (!acceptedBeforePassword())
        return false;

    SendCommand(QStringLiteral("USER ") + mod.ID);
    WaitReply(ReplyKind::ReplyStatus, Reply);
    if (!acceptedBeforePassword())
        return false;

    SendCommand(QStringLiteral("PASS ") + mod.PW);
    WaitReply(ReplyKind::ReplyStatus, Reply);
    if (exchangeBroken())
        return false;
    if (Reply != StatusOk) {
        cmdDC_Click();
        appendStatus(QStringLiteral("***Quillbox: Login failure!"));
        return false;
    }

    cmdDC->setEnabled(true);
    return true;
}

bool frmQuillbox::FetchHeaders()
{
    SendCommand(QStringLiteral("STAT"));
    WaitReply(ReplyKind::ReplyStatus, Reply);
    if (stopAfterReply())
        return false;
    if (Reply != StatusOk) {
        cmdDC_Click();
        MsgBox(this, QStringLiteral("STAT failure!"));
        return false;
    }

    const qint32 count = messageCount(ReplyBuffer);
    if (count == 0) {
        cmdDC_Click();
        return false;
    }

    // Many servers leave the size out of their answer to TOP; when the first accepted TOP brings
    // none, one LIST gives every size.
    std::optional<QHash<qint32, qint32>> listedSizes;
    bool sizesChecked = false;
    for (qint32 n = 1; n <= count; ++n) {
        Messages.resize(qsizetype(n) + 1);
        SendCommand(QStringLiteral("TOP %1 1").arg(n));
        WaitReply(ReplyKind::ReplyMultiline, Reply);
        if (stopAfterReply())
            return false;

        MessageEntry &entry = Messages[n];
        const MessageHeader header = readMessageHeader(ReplyBuffer.toUtf8());
        entry.From = header.from.shown;
        entry.Subject = header.subject.shown;
        entry.Date = header.date.shown;
        const std::optional<qint32> size = statusLineSize(ReplyBuffer);
        if (!sizesChecked && ReplyHead == StatusOk) {
            sizesChecked = true;
            if (!size) {
                SendCommand(QStringLiteral("LIST"));
                WaitReply(ReplyKind::ReplyMultiline, Reply);
                if (stopAfterReply())
                    return false;
                listedSizes = listSizes(ReplyBuffer);
                for (qint32 earlier = 1; earlier < n; ++earlier)
                    Messages[earlier].Bytes = listedSizes->value(earlier, 0);
            }
        }
        entry.Bytes = listedSizes ? listedSizes->value(n, 0) : size.value_or(0);
        pendingSubjects.append(entry.Subject);
        if (!subjectBatchTimer.isActive())
            subjectBatchTimer.start();
    }

    showPendingSubjects();
    lstHeaders->setCurrentRow(0);
    return true;
}

void frmQuillbox::cmdDC_Click()
{
    if (waitDepth > 0) {
        // Pressed while a reply is awaited: the fetch stops after that reply and disconnects.
        disconnectRequested = true;
        return;
    }
    disconnectRequested = false;
    SendCommand(QStringLiteral("QUIT"));
    WaitReply(ReplyKind::ReplyClosed, Reply);
    if (Reply != StatusOk) {
        const MsgBoxAnswer answer = MsgBox(this, QStringLiteral("Attempt to close connection anyway?"),
                                           MsgBoxStyle::YesNoWarningYesDefault,
                                           QStringLiteral("QUIT failure!"));
        if (answer == MsgBoxAnswer::No) {
            disconnectRequested = false;
            return;
        }
    }
    tcpIn->Close();
    WaitReply(ReplyKind::ReplyStatus, Reply);   // logs the farewell line already received
    disconnectRequested = false;   // a second press during this QUIT asks for nothing more
    showDisconnected();
}

void frmQuillbox::showPendingSubjects()
{
    subjectBatchTimer.stop();
    lstHeaders->addItems(pendingSubjects);
    pendingSubjects.clear();
}

// After a reply: whether the exchange must end here. A failed connection, or a Disconnect
// pressed while the reply was awaited, ends it through the disconnect routine; a closing window
// leaves the rest to the unload.
bool frmQuillbox::stopAfterReply()
{
    if (!closeRequested && !SocketError && !disconnectRequested)
        return false;
    showPendingSubjects();   // what was fetched stays listed
    if (!closeRequested)
        cmdDC_Click();
    return true;
}

void frmQuillbox::showDisconnected()
{
    cmdDC->setEnabled(false);
    cmdConnect->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdRset->setEnabled(false);
    lstHeaders->setEnabled(false);
}

void frmQuillbox::Form_Unload()
{
    if (cmdDC->isEnabled())
        cmdDC_Click();
    tcpIn->Close();
}
