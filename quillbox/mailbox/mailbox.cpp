// The life of a connection: the state, the way it ends, and what a refusal does.
#include "mailbox/mailbox.h"

#include "mailbox/mailboxquestions.h"

#include <QSslCertificate>
#include <QSslError>

#include <algorithm>

Mailbox::Mailbox(MailboxQuestions &questions, RememberedAnswers &answers, QObject *parent)
    : QObject(parent)
    , questions(questions)
    , answers(answers)
    , pop3(new Pop3Session(this))
{
    connect(pop3, &Pop3Session::logged, this, &Mailbox::logged);
    connect(pop3, &Pop3Session::waitingChanged, this, &Mailbox::waitingChanged);
    connect(pop3, &Pop3Session::connectionEnded, this, &Mailbox::connectionLost);
    connect(pop3, &Pop3Session::unaskedDataArrived, this, &Mailbox::outOfStep);
    pop3->socket().setCertificateCheck(
        [this](const QSslCertificate &certificate, const QList<QSslError> &problems) {
            return trustCertificate(certificate, problems);
        });
}

bool Mailbox::anyMarked() const
{
    return std::any_of(Messages.cbegin(), Messages.cend(), [](const MessageEntry &entry) { return entry.Deleted; });
}

void Mailbox::setState(State next)
{
    current = next;
    // Marks the server has not taken are carried out once the step under way has returned.
    if (current == State::Disconnected && !marksCommitted && anyMarked())
        carryOutPending = true;
    emit stateChanged(current);
}

void Mailbox::stepEnded()
{
    if (--running > 0)
        return;
    // Data no command asked for that came while the step was under way is dealt with now.
    if (pop3->receivedUnasked())
        outOfStep();
    if (carryOutPending && !closing)
        QMetaObject::invokeMethod(this, &Mailbox::carryOutMarks, Qt::QueuedConnection);
    emit idle();
}

// A connection lost between two steps: the state shows it at once.
void Mailbox::connectionLost()
{
    if (isBusy() || current == State::Disconnected)
        return;
    setState(State::Disconnected);
    if (carryOutPending)
        QMetaObject::invokeMethod(this, &Mailbox::carryOutMarks, Qt::QueuedConnection);
}

void Mailbox::clearMessages()
{
    Messages = QVector<MessageEntry>(1);
}

Mailbox::Opened Mailbox::open(const modQuillbox &account)
{
    if (current != State::Disconnected)
        return Opened::Failed;
    const Step step(*this);
    clearMessages();
    loggedInAs = account;
    marksCommitted = false;
    if (!Login(account))
        return pop3->stopRequested() ? Opened::Stopped : Opened::Failed;
    Opened listing = FetchHeaders();
    // A reply that no command asked for shifts every later one: the headers may stand under the
    // wrong messages. They are listed again on a new connection, one command at a time.
    if (listing == Opened::Listed && pipelining && pop3->receivedUnasked()) {
        pipeliningTrusted = false;
        note(tr("***Quillbox: The server sent a reply that no command asked for, so the headers may stand "
                "under the wrong messages; they are listed again, one command at a time"));
        endConnection(false);
        clearMessages();
        emit listingRestarted();
        if (!Login(account))
            return pop3->stopRequested() ? Opened::Stopped : Opened::Failed;
        listing = FetchHeaders();
    }
    if (listing == Opened::Listed)
        setState(State::Ready);
    return listing;
}

// Out of step after the listing: every reply from now on may belong to another command, and the
// marks may have been made on headers shown under the wrong messages. Nothing is committed.
void Mailbox::outOfStep()
{
    if (isBusy() || current != State::Ready || !pipelining)
        return;
    pipeliningTrusted = false;
    QList<qint32> marked;
    for (qint32 n = 1; n < Messages.size(); ++n) {
        if (Messages[n].Deleted) {
            marked << n;
            Messages[n].Deleted = false;
            emit entryChanged(n);
        }
    }
    marksCommitted = true;   // none is carried out
    pop3->drop(tr("***Quillbox: The server sent a reply that no command asked for, so the list may show "
                  "headers under the wrong messages; the connection was closed without QUIT, and nothing "
                  "was deleted. Connect again to list the mailbox one command at a time"));
    if (!marked.isEmpty())
        questions.tell(tr("The server answered out of step, so the list may have shown these messages under "
                          "the wrong headers. They were NOT deleted: %1")
                           .arg(describe(marked)));
}

void Mailbox::disconnectFromServer()
{
    // Pressed while a reply is awaited: a Stop. The step that waits ends the connection.
    if (pop3->isWaiting()) {
        pop3->stop();
        return;
    }
    if (isBusy() || current == State::Disconnected)
        return;
    const Step step(*this);
    endConnection(false);
}

void Mailbox::close()
{
    // Closing never waits long: the farewell gets only the short grace of a Stop, and the step
    // under way, if any, ends the connection itself. Marks being carried out are not given up:
    // their replies only get less time.
    if (isBusy()) {
        if (carryingOut)
            pop3->setReplyTimeout(qMin(pop3->replyTimeout(), ClosingReplyTimeoutMs));
        else
            pop3->stop();
        return;
    }
    pop3->stop();
    closing = true;
    if (current != State::Disconnected) {
        const Step step(*this);
        endConnection(false);
    }
    if (carryOutPending) {
        // On a far or silent server this must still end within a few seconds.
        const int usual = pop3->replyTimeout();
        pop3->setReplyTimeout(qMin(usual, ClosingReplyTimeoutMs));
        carryOutMarks();
        pop3->setReplyTimeout(usual);
    }
    closing = false;
}

// "QUIT", and the state of no connection. When the QUIT after a refusal fails too, the person
// decides whether to give the connection up.
void Mailbox::endConnection(bool askWhenQuitFails)
{
    const State before = current;
    setState(State::Quitting);
    const Pop3Reply farewell = pop3->quit();
    // Only a farewell the server sent says that it took the QUIT, and with it the marks.
    if (farewell.ok() && !farewell.statusLine.isEmpty())
        marksCommitted = true;
    if (farewell.broken() && askWhenQuitFails && !pop3->stopRequested()
        && !questions.closeAnyway(QStringLiteral("QUIT failure!"), QStringLiteral("Attempt to close connection anyway?"))) {
        setState(before);
        return;
    }
    setState(State::Disconnected);
}

// Whether the reply lets the step go on. A refused command ends the connection, with the
// refusal's notes before or after the QUIT; a broken connection or a Stop ends it as well.
bool Mailbox::accepted(const Pop3Reply &reply, const Refusal &refusal)
{
    if (stopAfterReply(reply))
        return false;
    if (reply.ok())
        return true;
    lastRefusal = reply.statusLine;
    endAfterRefusal(refusal);
    return false;
}

void Mailbox::endAfterRefusal(const Refusal &refusal)
{
    if (!refusal.noteBeforeQuit.isEmpty())
        note(refusal.noteBeforeQuit);
    endConnection(true);
    if (!refusal.noteAfterQuit.isEmpty())
        note(refusal.noteAfterQuit);
    if (!refusal.tellAfterQuit.isEmpty())
        questions.tell(refusal.tellAfterQuit);
}

// After a reply: whether the conversation ends here. A broken connection has ended already (the
// session logged why); a Stop ends it with QUIT.
bool Mailbox::stopAfterReply(const Pop3Reply &reply)
{
    if (reply.broken()) {
        setState(State::Disconnected);
        return true;
    }
    if (!pop3->stopRequested())
        return false;
    endConnection(false);
    return true;
}
