/*
 * Builds the mailbox from one Connection, whose Pop3Session carries the conversation, and one
 * MessageTable, and passes their signals on as the mailbox's own. Each public step checks isBusy()
 * and the state, then hands a job to run(), which records it in running and routes its end to
 * jobEnded(). jobEnded() frees the job and deals with data no command asked for. When marks are
 * left and the connection is down, it queues a CarryOutJob for the next turn, and it emits
 * closed() once close() has nothing left to wait for. When the server answers out of step,
 * outOfStep() drops the connection without QUIT and forgets every mark.
 */
#include "mailbox/mailbox.h"

#include "mailbox/carryoutjob.h"
#include "mailbox/connection.h"
#include "mailbox/disconnectjob.h"
#include "mailbox/fetchheldjob.h"
#include "mailbox/mailboxquestions.h"
#include "mailbox/markjob.h"
#include "mailbox/messagetable.h"
#include "mailbox/resetjob.h"
#include "mailbox/retrievejob.h"
#include "text/storedmessage.h"

#include <QTimer>

#include <algorithm>

Mailbox::Mailbox(RememberedAnswers &answers, QObject *parent)
    : QObject(parent)
    , connection(new Connection(answers, this))
    , messageTable(new MessageTable(this))
{
    Pop3Session &session = connection->session();
    // The person's own limit is kept apart from the session's, because closing caps the session's
    // limit at ClosingReplyTimeoutMs and setReplyTimeout() must cap it again from this value.
    usualReplyTimeout = session.replyTimeout();
    connect(connection, &Connection::logged, this, &Mailbox::logged);
    connect(connection, &Connection::stateChanged, this, &Mailbox::stateChanged);
    // The one way in for the marks: the end of the connection they were made on.
    connect(connection, &Connection::ended, this, [this](bool farewellTaken) { marks.connectionEnded(farewellTaken); });
    connect(&session, &Pop3Session::waitingChanged, this, &Mailbox::waitingChanged);
    connect(&session, &Pop3Session::connectionEnded, this, &Mailbox::connectionLostBetweenJobs);
    // While a job runs, stray data is left alone here; jobEnded() checks receivedUnasked() once
    // the job is over.
    connect(&session, &Pop3Session::unaskedDataArrived, this, [this] {
        if (!isBusy())
            outOfStep();
    });
    connect(messageTable, &MessageTable::cleared, this, &Mailbox::cleared);
    connect(messageTable, &MessageTable::entryListed, this, &Mailbox::entryListed);
    connect(messageTable, &MessageTable::entryChanged, this, &Mailbox::entryChanged);
    connect(messageTable, &MessageTable::entriesResized, this, &Mailbox::entriesResized);
}

Mailbox::~Mailbox()
{
    // Jobs answer nobody once the mailbox is going.
    if (running)
        running->disconnect(this);
}

void Mailbox::setQuestions(MailboxQuestions *questions)
{
    connection->setQuestions(questions);
}

void Mailbox::setAnswers(RememberedAnswers &answers)
{
    connection->setAnswers(answers);
}

void Mailbox::setReplyTimeout(int milliseconds)
{
    usualReplyTimeout = milliseconds;
    // For example, a new limit of 5000 ms while closing gives the session 2000 ms, and 1000 ms
    // gives it 1000 ms; usualReplyTimeout keeps 5000 either way.
    connection->session().setReplyTimeout(closing ? qMin(milliseconds, ClosingReplyTimeoutMs) : milliseconds);
}

void Mailbox::setCaCertificates(const QList<QSslCertificate> &certificates)
{
    connection->session().socket().setCaCertificates(certificates);
}

void Mailbox::setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal)
{
    connection->session().setLocalPeerPolicy(std::move(isLocal));
}

Mailbox::State Mailbox::state() const
{
    return connection->state();
}

bool Mailbox::isWaiting() const
{
    return connection->session().isWaiting();
}

bool Mailbox::isConnected() const
{
    return connection->session().isConnected();
}

Failure Mailbox::lastFailure() const
{
    return connection->failure();
}

bool Mailbox::isEncrypted() const
{
    return connection->session().isEncrypted();
}

const QVector<MessageEntry> &Mailbox::messages() const
{
    return messageTable->entries();
}

bool Mailbox::anyMarked() const
{
    return messageTable->anyMarked();
}

std::optional<QByteArray> Mailbox::heldMessage(qint32 n) const
{
    // Nothing is held unless the body was retrieved and not refused. An exact body is rebuilt from
    // its UTF-8 text, otherwise the raw Held bytes are used, and empty Held bytes count as nothing
    // held.
    if (!messageTable->isRetrieved(n))
        return std::nullopt;
    const MessageTable::RetrievedMessage retrieved = messageTable->retrieved(n);
    if (retrieved.BodyRefused)
        return std::nullopt;
    if (retrieved.BodyExact)
        return storedMessage(retrieved.Body.toUtf8());
    if (!retrieved.Held.isEmpty())
        return retrieved.Held;
    return std::nullopt;
}

void Mailbox::clearMessages()
{
    messageTable->clear();
}

MailboxJob *Mailbox::open(const modQuillbox &account)
{
    if (!canConnect())
        return nullptr;
    auto *job = new ConnectJob(*connection, *messageTable, marks, senderRules, account, this);
    connect(job, &ConnectJob::listingProgress, this, &Mailbox::listingProgress);
    connect(job, &ConnectJob::markedByRule, this, &Mailbox::markedByRule);
    connect(job, &ConnectJob::listingRestarted, this, &Mailbox::listingRestarted);
    // This is connected before run() connects jobEnded, so opened() is emitted while the mailbox
    // still counts as busy.
    connect(job, &MailboxJob::finished, this, [this, job] { emit opened(job->opened()); });
    return run(job);
}

MailboxJob *Mailbox::retrieve(qint32 n)
{
    // No job starts for an unlisted message, for one already retrieved, or while a job runs or the
    // mailbox is not Ready.
    if (!messageTable->contains(n) || messageTable->isRetrieved(n) || !isReady())
        return nullptr;
    auto *job = new RetrieveJob(*connection, *messageTable, n, pop3::Body::AsText, this);
    connect(job, &RetrieveJob::progress, this, &Mailbox::bodyProgress);
    return run(job);
}

MailboxJob *Mailbox::fetchHeldMessage(qint32 n)
{
    if (!messageTable->contains(n) || heldMessage(n) || !isReady())
        return nullptr;
    auto *job = new FetchHeldJob(*connection, *messageTable, n, this);
    connect(job, &FetchHeldJob::progress, this, &Mailbox::bodyProgress);
    return run(job);
}

MailboxJob *Mailbox::markForDeletion(const QList<qint32> &chosen)
{
    if (!isReady())
        return nullptr;
    QList<qint32> toMark;
    // Unlisted and already deleted messages are dropped, then the rest are sorted and made unique.
    // For example, {5, 3, 5, 99} with message 99 unlisted becomes {3, 5}.
    for (const qint32 n : chosen) {
        if (messageTable->contains(n) && !messageTable->at(n).Deleted)
            toMark << n;
    }
    std::sort(toMark.begin(), toMark.end());
    toMark.erase(std::unique(toMark.begin(), toMark.end()), toMark.end());
    if (toMark.isEmpty())
        return nullptr;
    return run(new MarkJob(*connection, *messageTable, marks, toMark, this));
}

MailboxJob *Mailbox::resetMarks()
{
    if (!isReady())
        return nullptr;
    return run(new ResetJob(*connection, *messageTable, marks, this));
}

void Mailbox::disconnectFromServer()
{
    // Pressed while a job runs: a Stop. The job ends the connection at its next step.
    if (isBusy()) {
        stop();
        return;
    }
    // When idle and already disconnected, there is nothing to do.
    if (state() != State::Disconnected)
        run(new DisconnectJob(*connection, this));
}

bool Mailbox::close()
{
    // Closing never waits long: the farewell gets only the short grace of a Stop, and the job under
    // way ends the connection itself. Marks being carried out are not given up: their replies only
    // get less time.
    closing = true;
    connection->session().setReplyTimeout(qMin(usualReplyTimeout, ClosingReplyTimeoutMs));
    if (isBusy()) {
        // A CarryOutJob under way is not stopped, and a carry-out only queued has no running job
        // yet. Either way closed() comes later from jobEnded().
        if (running && !carryingOut)
            stop();
        return false;
    }
    if (state() != State::Disconnected) {
        // Stopping first gives the QUIT that follows only the short grace.
        stop();
        run(new DisconnectJob(*connection, this));
        return false;
    }
    if (marks.awaitCarryingOut()) {
        queueCarryOut();
        return false;
    }
    return true;
}

void Mailbox::stop()
{
    connection->session().stop();
}

MailboxJob *Mailbox::run(MailboxJob *job)
{
    // finished is connected before start(), so a job that finishes inside start() still reaches
    // jobEnded().
    running = job;
    connect(job, &MailboxJob::finished, this, &Mailbox::jobEnded);
    job->start();
    return job;
}

void Mailbox::jobEnded()
{
    // deleteLater, because this runs while the job is still emitting finished.
    if (running)
        running->deleteLater();
    running = nullptr;
    carryingOut = false;
    // Data no command asked for that came while the job was under way is dealt with now.
    if (connection->session().receivedUnasked())
        outOfStep();
    // Marks are carried out only once the connection is down, since the CarryOutJob makes its own
    // connection.
    if (marks.awaitCarryingOut() && state() == State::Disconnected)
        queueCarryOut();
    emit idle();
    if (closing && settledForClosing())
        emit closed();
}

// On the next turn, so that whoever hears of the last job's end has heard it first.
void Mailbox::queueCarryOut()
{
    if (carryOutQueued)
        return;
    carryOutQueued = true;
    QTimer::singleShot(0, this, &Mailbox::carryOutMarks);
}

void Mailbox::carryOutMarks()
{
    carryOutQueued = false;
    // Checked again because a turn has passed since the carry-out was queued.
    if (isBusy() || state() != State::Disconnected || !marks.awaitCarryingOut())
        return;
    // carryingOut keeps close() from stopping this job; takeLeft() hands it the marks still owed.
    carryingOut = true;
    run(new CarryOutJob(*connection, *messageTable, marks.takeLeft(), this));
}

// A connection lost between two jobs: the state shows it at once, and marks are carried out.
void Mailbox::connectionLostBetweenJobs()
{
    // A job under way handles its own lost connection, and a disconnected mailbox has nothing to
    // update.
    if (isBusy() || state() == State::Disconnected)
        return;
    connection->lost();
    if (marks.awaitCarryingOut())
        queueCarryOut();
    else if (closing && settledForClosing())
        emit closed();
}

bool Mailbox::settledForClosing() const
{
    return !isBusy() && state() == State::Disconnected && !marks.awaitCarryingOut();
}

// Out of step after the listing: every reply from now on may belong to another command, and the
// marks may have been made on headers shown under the wrong messages. Nothing is committed.
void Mailbox::outOfStep()
{
    // Only an idle, Ready, pipelined connection is handled here, because without pipelining each
    // reply follows its own command.
    if (isBusy() || state() != State::Ready || !connection->session().pipelining())
        return;
    connection->distrustPipelining();
    const QList<qint32> marked = messageTable->marked();
    // The table shows every mark undone, and forgetAll() keeps any later carry-out from deleting
    // these messages.
    for (const qint32 n : marked) {
        messageTable->edit(n).Deleted = false;
        messageTable->changed(n);
    }
    marks.forgetAll();
    // Dropping without QUIT keeps the server from committing any DELE it took.
    connection->session().drop(tr("***Quillbox: The server sent a reply that no command asked for, so the list may "
                                  "show headers under the wrong messages; the connection was closed without QUIT, "
                                  "and nothing was deleted. Connect again to list the mailbox one command at a time"));
    // The person is told only when messages were marked.
    if (marked.isEmpty())
        return;
    connection->questions().tell(tr("The server answered out of step, so the list may have shown these messages under "
                                    "the wrong headers. They were NOT deleted: %1")
                                     .arg(messageTable->describe(marked)));
}
