#pragma once

#include "mailbox/connection.h"
#include "session/pop3session.h"

#include <QObject>

#include <functional>

// One step of the conversation with the server, as a job: it sends its commands, each reply comes
// back to it when it is complete, and it ends with a result through finished(). Nothing waits in
// between, so the event loop runs on and several jobs on several connections run side by side.
//
// Each reply is judged once, in ask(), by what the step declared for its command: a broken
// connection ends the job; so does a Stop, with QUIT; a refusal either ends the connection (with
// the step's notes) or is handed to the step as its answer.
class MailboxJob : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Done,      // the step did what it was for
        Stopped,   // Disconnect, or the window closing, ended it
        Refused,   // the server refused a command whose refusal ends the connection
        Failed,    // the connection broke, could not be made, or ended for another reason
    };
    Q_ENUM(Result)

    explicit MailboxJob(Connection &connection, QObject *parent = nullptr);

    virtual void start() = 0;
    bool isFinished() const { return ended; }
    Result result() const { return outcome; }

signals:
    void finished(MailboxJob::Result result);

protected:
    // What a command's refusal means for the step that sent it.
    struct OnRefusal {
        bool endsConnection = false;
        RefusalNotes notes;
        // The reply is handed on even after a Stop, for the step to keep what it brought: a body,
        // or the server's word on a deletion. The step then ends the conversation itself.
        bool handedOnAfterStop = false;

        static OnRefusal keepAsAnswer() { return {}; }
        static OnRefusal endConnection(RefusalNotes notes) { return {true, std::move(notes)}; }
    };
    using Then = std::function<void(const Pop3Reply &reply)>;

    Pop3Session &session() const { return connection.session(); }
    // Sends a command; `then` gets its reply when the step may go on.
    void ask(const Pop3Session::Command &command, const OnRefusal &onRefusal, Then then);
    // The same for a command that goes out before any still held back.
    void askNext(const Pop3Session::Command &command, const OnRefusal &onRefusal, Then then);
    // Whether a reply lets the step go on; when not, the job has ended or is ending.
    bool goesOn(const Pop3Reply &reply, const OnRefusal &onRefusal);
    void finish(Result result);
    // "QUIT", then finish with `result`.
    void endConnectionAndFinish(Result result);
    // Runs another job as a part of this one; `then` gets its result.
    void runPart(MailboxJob *part, std::function<void(Result)> then);

    Connection &connection;

private:
    Pop3Session::ReplyHandler judged(const OnRefusal &onRefusal, Then then);

    bool ended = false;
    Result outcome = Result::Failed;
};
