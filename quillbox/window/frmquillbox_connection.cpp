// Connect and Disconnect, and what the person is told while a connection is made and when it fails.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/statusline.h"
#include "platform/subjecttable.h"
#include "platform/tabstrip.h"
#include "platform/textview.h"
#include "text/serveraddress.h"
#include "window/messagelistmodel.h"
#include "window/messagesortmodel.h"

#include <QLineEdit>

#include <utility>
#include <QPushButton>

void frmQuillbox::cmdConnect_Click()
{
    if (!mailbox.canConnect())
        return;
    // What the person typed is never thrown away unasked.
    if (settingsEdited()) {
        switch (MsgBox(this, tr("The settings on the Settings page have changed and are not saved.\n\n"
                                "Save them and connect with them? No connects with the saved settings."),
                       MsgBoxStyle::YesNoCancelQuestion)) {
        case MsgBoxAnswer::Yes:
            cmdSave_Click();
            break;
        case MsgBoxAnswer::Cancel:
            return;
        default:
            break;
        }
    }
    txtOutput->clear();
    txtStatus->clear();
    txtFrom->clear();
    txtDate->clear();
    txtBytes->clear();
    mailbox.clearMessages();
    cmdSave->setEnabled(false);
    // One load of the settings; the connection uses what it loaded. The window may have been
    // closed while the secret store was asked.
    if (!EnsureSettings() || closeRequested || !mailbox.canConnect())
        return;
    mailbox.open(mod);
    // Disconnect is a Stop as well, and the next thing a person may want.
    cmdDC->setFocus();
}

void frmQuillbox::onOpened(Mailbox::Opened opened)
{
    messageList->showListed();
    // What the rules marked says more than the number of messages the list shows anyway.
    const QString marked = std::exchange(markedByRule, {});
    switch (opened) {
    case Mailbox::Opened::Listed:
        if (!marked.isEmpty()) {
            statusLine->showDone(marked);
        } else {
            const int count = int(mailbox.messages().size() - 1);
            statusLine->showDone((count == 1 ? tr("1 message on %1") : tr("%n messages on %1", nullptr, count))
                                     .arg(serverKey(mod.Server)));
        }
        chooseFirstMessage();
        if (!messagesToChoose.isEmpty())
            chooseMessages(std::exchange(messagesToChoose, {}));
        break;
    case Mailbox::Opened::Failed:
        showFailure();
        showPage(2);   // the reason is on the Status page
        cmdConnect->setFocus();
        break;
    case Mailbox::Opened::Empty:
        statusLine->showDone(tr("No messages on %1").arg(serverKey(mod.Server)));
        cmdConnect->setFocus();
        break;
    case Mailbox::Opened::Stopped:
        statusLine->showDone(tr("Stopped"));
        cmdConnect->setFocus();
        break;
    }
}

void frmQuillbox::cmdDC_Click()
{
    mailbox.disconnectFromServer();
}

bool frmQuillbox::Form_Unload()
{
    return mailbox.close();
}

void frmQuillbox::onStateChanged(Mailbox::State state)
{
    // However the listing ends, what was listed is shown and no progress is.
    if (state == Mailbox::State::Ready || state == Mailbox::State::Disconnected) {
        messageList->showListed();
        showProgress({});
    }
    // A connection that has not answered yet shows the seconds it has been waited for.
    if (state == Mailbox::State::Connecting) {
        secondsConnecting = 0;
        connectingClock.start();
        showConnecting();
    } else {
        connectingClock.stop();
    }
    // A Disconnect leaves the focus where the next Connect is, once Connect can take it: the step
    // that ended the connection may still be under way.
    if (state == Mailbox::State::Disconnected && (cmdDC->hasFocus() || !focusWidget() || !focusWidget()->isEnabled()))
        focusConnectWhenEnabled = true;
    updateEnabledState();
}

void frmQuillbox::showConnecting()
{
    const QString connecting = StatusLine::connectingTo(serverKey(mod.Server));
    statusLine->showActivity(secondsConnecting == 0 ? connecting
                                                    : tr("%1 %n s", nullptr, secondsConnecting).arg(connecting));
}

// What failed, where, and what to check, in plain words; the Status page keeps the server's own.
void frmQuillbox::showFailure()
{
    const Failure failure = mailbox.lastFailure();
    const QString server = failure.server.isEmpty() ? serverKey(mod.Server) : failure.server;
    switch (failure.kind) {
    case Failure::Kind::None:
    case Failure::Kind::Stopped:
        return;
    case Failure::Kind::CannotConnect:
        statusLine->showFailure(tr("Could not connect to %1 (%2). Check the server and port on the Settings page, "
                                   "and that the server is running.").arg(server, failure.detail));
        return;
    case Failure::Kind::HostNotFound:
        statusLine->showFailure(tr("The server %1 was not found. Check its name on the Settings page.").arg(server));
        return;
    case Failure::Kind::NoAnswer:
        statusLine->showFailure(tr("%1 did not answer in time. Check the server and port on the Settings page, "
                                   "and the network.").arg(server));
        return;
    case Failure::Kind::ConnectionLost:
        statusLine->showFailure(tr("The connection to %1 was lost: %2").arg(server, failure.detail));
        return;
    case Failure::Kind::Certificate:
        statusLine->showFailure(tr("The certificate of %1 could not be verified and was not trusted, so nothing "
                                   "was sent. Check the server's name on the Settings page.").arg(server));
        return;
    case Failure::Kind::LoginRefused:
        statusLine->showFailure(tr("%1 refused the log-in (%2). Check the account name and password on the "
                                   "Settings page.").arg(server, failure.detail));
        return;
    case Failure::Kind::PasswordNotSent:
        statusLine->showFailure(tr("The password was not sent: %1 offers no encryption.").arg(server));
        return;
    case Failure::Kind::Refused:
        statusLine->showFailure(tr("%1 refused: %2").arg(server, failure.detail));
        return;
    }
}

// After a listing the list has the focus, with the first message as it is shown current.
void frmQuillbox::chooseFirstMessage()
{
    const QModelIndex first = sortedMessages->index(0, 0);
    if (!first.isValid())
        return;
    lstHeaders->setCurrentIndex(first);
    lstHeaders->setFocus();
}
