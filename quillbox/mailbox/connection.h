#pragma once

#include "account/modquillbox.h"
#include "mailbox/failure.h"
#include "mailbox/mailboxstate.h"
#include "session/pop3session.h"
#include "text/capabilities.h"

#include <QObject>

#include <functional>

class MailboxQuestions;
class QSslCertificate;
class QSslError;
class RememberedAnswers;

// What the status log and the person are told when the server refuses a command that ends the
// connection: a note before the QUIT, a note after it, and a message after it.
struct RefusalNotes {
    QString beforeQuit;
    QString afterQuit;
    QString tellAfterQuit;
};

// One connection to a POP3 server as the jobs of a mailbox share it: the session, the state the
// person sees, what the server offers, the account logged in with, and the way the connection
// ends. The certificate question is asked here, since it belongs to the connection, not to a step.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(RememberedAnswers &answers, QObject *parent = nullptr);

    Pop3Session &session() const { return *pop3; }
    void setQuestions(MailboxQuestions *questions) { asker = questions; }
    MailboxQuestions &questions() const { return *asker; }
    RememberedAnswers &answers() const { return *remembered; }
    // The answers of the account now shown, which may be another than before.
    void setAnswers(RememberedAnswers &answers) { remembered = &answers; }

    MailboxState state() const { return current; }
    void setState(MailboxState next);
    void note(const QString &piece) { emit logged(piece); }

    const modQuillbox &account() const { return loggedInAs; }
    void setAccount(const modQuillbox &account) { loggedInAs = account; }

    // What the server offers on this connection. Commands go ahead of their replies only when it
    // offers pipelining and has never answered out of step in this run.
    void takeCapabilities(const Capabilities &offered);
    bool offersUniqueIds() const { return uniqueIdsOffered; }
    void distrustPipelining();

    // The status line of the last refusal that ended a connection.
    QString lastRefusal() const { return refusal; }
    // Whether the server took the QUIT that ended the last connection.
    bool farewellWasTaken() const { return farewellTaken; }
    // Why the last connection failed, if it did; a step that gives up says why here.
    Failure failure() const { return why; }
    void failed(Failure::Kind kind, const QString &detail = {});

    // The connection broke; the session has logged why.
    void lost();
    // "QUIT", and the state of no connection. When the QUIT after a refusal fails as well, the
    // person decides whether to give the connection up: `then(false)` when they keep it.
    void end(bool askWhenQuitFails, std::function<void(bool ended)> then);
    // The server refused a command whose refusal ends the connection.
    void endAfterRefusal(const Pop3Reply &reply, const RefusalNotes &notes, std::function<void()> then);

signals:
    void stateChanged(MailboxState state);
    void logged(const QString &piece);
    // The connection has ended. `farewellTaken` when the server took the QUIT that ended it, and
    // with it every deletion asked for on the connection.
    void ended(bool farewellTaken);

private:
    void askAboutCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems,
                             std::function<void(bool)> answer);

    RememberedAnswers *remembered;
    MailboxQuestions *asker = nullptr;
    Pop3Session *pop3 = nullptr;
    MailboxState current = MailboxState::Disconnected;
    modQuillbox loggedInAs;
    bool uniqueIdsOffered = false;
    bool pipeliningTrusted = true;   // no server this run has answered out of step
    QString refusal;
    bool farewellTaken = false;
    Failure why;
};
