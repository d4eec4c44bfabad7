#pragma once

#include "account/modquillbox.h"
#include "mailbox/connectjob.h"
#include "mailbox/failure.h"
#include "mailbox/mailboxstate.h"
#include "mailbox/messageentry.h"
#include "mailbox/pendingmarks.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <optional>

class Connection;
class MailboxJob;
class MailboxQuestions;
class MessageTable;
class QHostAddress;
class QSslCertificate;
class RememberedAnswers;
class SenderRules;

// The mailbox on the server, as one connection at a time sees it: the connection's state, the
// table of its messages, and a queue of jobs for the steps of the conversation (Connect, bodies,
// marks, Disconnect, and carrying out marks the server never took). It has no window: it reports
// through its signals and the table, and asks the person through MailboxQuestions. One job runs at
// a time; a step asked for while another runs is not started. Nothing here waits: several
// mailboxes run side by side on one thread.
//
// Marks are never lost silently: when a connection with marked messages ends without the server
// taking its QUIT (a Stop, a closed window, a server gone), the mailbox connects again, finds each
// marked message by its unique id and deletes it there, or tells the person which it could not.
class Mailbox : public QObject
{
    Q_OBJECT
public:
    using State = MailboxState;
    using Opened = ConnectJob::Opened;

    // How long each reply may take while marks are carried out as the window closes.
    static constexpr int ClosingReplyTimeoutMs = 2000;

    explicit Mailbox(RememberedAnswers &answers, QObject *parent = nullptr);
    ~Mailbox() override;

    void setQuestions(MailboxQuestions *questions);
    // The answers remembered for the account the mailbox connects to next.
    void setAnswers(RememberedAnswers &answers);
    // The person's rules on senders: what a listing marks at once. None by default.
    void setRules(const SenderRules *rules) { senderRules = rules; }
    // The conversation's time limits, trusted authorities and what counts as this machine.
    void setReplyTimeout(int milliseconds);
    void setCaCertificates(const QList<QSslCertificate> &certificates);
    void setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal);

    State state() const;
    // A job is under way, or about to start: no other starts until it has ended.
    bool isBusy() const { return running != nullptr || carryOutQueued; }
    // A reply from the server is awaited.
    bool isWaiting() const;
    bool isConnected() const;
    bool isEncrypted() const;
    bool canConnect() const { return !isBusy() && state() == State::Disconnected; }
    bool isReady() const { return !isBusy() && state() == State::Ready; }
    const QVector<MessageEntry> &messages() const;
    const MessageTable &table() const { return *messageTable; }
    bool anyMarked() const;
    // Why the last connection ended without doing what it was for; Kind::None when it did.
    Failure lastFailure() const;
    // Message n as the server holds it, when the mailbox has it whole.
    std::optional<QByteArray> heldMessage(qint32 n) const;

    // Each of these starts a job and returns it, or returns nothing when it does not apply now.
    // A job ends with MailboxJob::finished and is gone soon after.

    // A new, empty table: what the last connection listed is gone.
    void clearMessages();
    // Logs in with the account and lists every message; opened() tells how it went.
    MailboxJob *open(const modQuillbox &account);
    // Retrieves the body of message n, unless it is kept already.
    MailboxJob *retrieve(qint32 n);
    // Message n as the server holds it, for saving: retrieved first when needed, and once more as
    // bytes when its body is not all UTF-8. heldMessage() has it afterwards.
    MailboxJob *fetchHeldMessage(qint32 n);
    // Marks each message for deletion ("DELE"); the server deletes them when it takes QUIT.
    MailboxJob *markForDeletion(const QList<qint32> &messages);
    MailboxJob *resetMarks();
    // Disconnect: a Stop while a job runs, otherwise "QUIT".
    void disconnectFromServer();
    // The window closes: "QUIT" with the short grace of a Stop, and marks the server did not take
    // carried out within a few seconds. True when there is nothing to wait for; otherwise
    // closed() follows.
    bool close();
    // Ends the job under way soon: its reply gets a short grace, then the connection goes.
    void stop();

signals:
    void stateChanged(Mailbox::State state);
    void logged(const QString &piece);
    void cleared();
    void entryListed(qint32 message);
    void listingRestarted();             // the entries listed so far are gone; the listing starts again
    void listingProgress(qint32 listed, qint32 count);
    void bodyProgress(qint32 message, qint64 received, qint64 expected);
    void waitingChanged(bool waiting);
    void entryChanged(qint32 message);   // its mark or its body
    void entriesResized(qint32 first);   // every entry from `first` on has a new size
    void opened(Mailbox::Opened opened);
    void markedByRule(qint32 fromBlocked, qint32 judgedSpam);
    void idle();                         // the job under way has ended
    void closed();                       // close() has done what it had to do

private:
    MailboxJob *run(MailboxJob *job);
    void jobEnded();
    void queueCarryOut();
    void carryOutMarks();
    void connectionLostBetweenJobs();
    void outOfStep();
    bool settledForClosing() const;

    Connection *connection = nullptr;
    MessageTable *messageTable = nullptr;
    PendingMarks marks;
    const SenderRules *senderRules = nullptr;
    QPointer<MailboxJob> running;
    bool carryOutQueued = false;
    bool carryingOut = false;
    bool closing = false;
    int usualReplyTimeout = 0;
};
