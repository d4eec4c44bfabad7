#pragma once

#include "account/modquillbox.h"
#include "mailbox/messageentry.h"
#include "session/pop3session.h"

#include <QHash>
#include <QByteArray>
#include <QObject>
#include <QVector>

#include <optional>

class MailboxQuestions;
class QSslCertificate;
class QSslError;
class RememberedAnswers;

// The mailbox on the server, as one connection sees it: the connection's state, the table of its
// messages, and every step of the conversation (log-in, listing, bodies, marks, the end) with the
// policy for a refusal. It has no window: it reports through its signals and the table, and asks
// the person through MailboxQuestions. Each step is written as the protocol runs, one command and
// its reply after another; a wait runs the event loop, so the person can act meanwhile, and only
// one step runs at a time.
//
// Marks are never lost silently: when a connection with marked messages ends without the server
// taking its QUIT (a Stop, a closed window, a server gone), the mailbox connects again, finds each
// marked message by its unique id and deletes it there, or tells the person which it could not.
class Mailbox : public QObject
{
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, LoggingIn, Listing, Ready, Quitting };
    Q_ENUM(State)

    // How a Connect ended.
    enum class Opened { Listed, Empty, Stopped, Failed };

    // What a pipelined listing keeps in flight: replies expected and not yet read, in bytes, as
    // estimated from the headers read so far. Enough for a mailbox's headers to go out in one or
    // two batches over a distant link, bounded so that a server is never asked for more than a
    // few megabytes ahead.
    static constexpr qint64 BytesInFlight = 4 * 1024 * 1024;
    // Refusals of header after header mean the server does not hold what it counted.
    static constexpr int RefusalsBeforeGivingUp = 50;
    // How long each reply may take while marks are carried out as the window closes.
    static constexpr int ClosingReplyTimeoutMs = 2000;

    Mailbox(MailboxQuestions &questions, RememberedAnswers &answers, QObject *parent = nullptr);

    // The conversation underneath: its time limits, trusted authorities and local-peer policy.
    Pop3Session &session() const { return *pop3; }

    State state() const { return current; }
    // A step is under way: no other starts until it has returned.
    bool isBusy() const { return running > 0; }
    bool canConnect() const { return !isBusy() && current == State::Disconnected; }
    bool isReady() const { return !isBusy() && current == State::Ready; }
    const QVector<MessageEntry> &messages() const { return Messages; }
    bool anyMarked() const;

    // A new, empty table: what the last connection listed is gone.
    void clearMessages();
    // Logs in with the account and lists every message.
    Opened open(const modQuillbox &account);
    // Retrieves the body of message n, unless it is kept already. True when the entry holds it.
    bool retrieve(qint32 n);
    // Message n as the server holds it, to be saved: retrieved first when needed, and once more as
    // bytes when its body is not all UTF-8. Nothing when it could not be had.
    std::optional<QByteArray> heldMessage(qint32 n);
    // Marks each message for deletion ("DELE"); the server deletes them when it takes QUIT.
    bool markForDeletion(const QList<qint32> &messages);
    bool resetMarks();
    // Disconnect: a Stop while a reply is awaited, otherwise "QUIT".
    void disconnectFromServer();
    // The window closes: "QUIT" with the short grace of a Stop, and marks the server did not take
    // carried out within a few seconds.
    void close();
    // Ends the step under way soon: its reply gets a short grace, then the connection goes.
    void stop() { pop3->stop(); }

    // A step that talks to the server, or prepares to; the mailbox is busy while one lives. The
    // window holds one while it makes sure of the settings for a Connect.
    class Step
    {
    public:
        explicit Step(Mailbox &mailbox) : mailbox(mailbox) { ++mailbox.running; }
        ~Step() { mailbox.stepEnded(); }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        Mailbox &mailbox;
    };

signals:
    void stateChanged(Mailbox::State state);
    void logged(const QString &piece);
    void entryListed(qint32 message);
    void listingRestarted();             // the entries listed so far are gone; the listing starts again
    void listingProgress(qint32 listed, qint32 count);
    void bodyProgress(qint32 message, qint64 received, qint64 expected);
    void waitingChanged(bool waiting);
    void entryChanged(qint32 message);   // its mark or its body
    void idle();                         // the step under way has returned

private:
    // What to do when the server refuses a command: notes for the status log before or after
    // the disconnection, and a message after it.
    struct Refusal {
        QString noteBeforeQuit;
        QString noteAfterQuit;
        QString tellAfterQuit;
    };

    void setState(State next);
    void stepEnded();
    bool Login(const modQuillbox &account);
    bool secureConnection();
    bool plainPasswordAllowed();
    bool trustCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems);
    Opened FetchHeaders();
    void listHeader(const Pop3Reply &reply, MessageEntry &entry);
    void endConnection(bool askWhenQuitFails);
    bool accepted(const Pop3Reply &reply, const Refusal &refusal);
    void endAfterRefusal(const Refusal &refusal);
    bool stopAfterReply(const Pop3Reply &reply);
    void connectionLost();
    void outOfStep();
    void note(const QString &piece) { emit logged(piece); }

    // Marks the server did not take (mailbox_marks.cpp)
    void carryOutMarks();
    bool logInAgain();
    void tellNotDeleted(const QList<qint32> &messages, const QString &why);
    QString describe(const QList<qint32> &messages) const;

    MailboxQuestions &questions;
    RememberedAnswers &answers;
    Pop3Session *pop3 = nullptr;
    State current = State::Disconnected;
    QVector<MessageEntry> Messages{1};
    modQuillbox loggedInAs;            // the account of the connection, to connect again with
    bool pipelining = false;           // the server takes commands ahead of their replies
    bool offersUniqueIds = false;      // the server lists UIDL among its capabilities
    bool pipeliningTrusted = true;     // no server this run has answered out of step
    QHash<qint32, QByteArray> uniqueIds;   // by message number, as listed on this connection
    QString lastRefusal;               // the status line of the last refusal that ended a connection
    bool marksCommitted = true;        // the server took the QUIT that ended the last connection
    bool carryOutPending = false;
    bool closing = false;              // the window closes: marks are carried out at once
    bool carryingOut = false;          // marks are being carried out on a new connection
    int running = 0;
};
