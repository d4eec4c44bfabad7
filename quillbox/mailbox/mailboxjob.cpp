/*
 * Runs one step of the server conversation as a job. Commands go out through the connection's
 * session with a handler that first passes each reply through goesOn, and only a reply that lets
 * the step go on reaches its continuation. A job ends through finish, which acts once: it
 * withdraws the job's handlers still waiting in the session and emits finished. runPart nests one
 * job inside another.
 */
#include "mailbox/mailboxjob.h"

MailboxJob::MailboxJob(Connection &connection, QObject *parent)
    : QObject(parent)
    , connection(connection)
{
}

void MailboxJob::ask(const Pop3Session::Command &command, const OnRefusal &onRefusal, Then then)
{
    session().send(command, this, judged(onRefusal, std::move(then)));
}

void MailboxJob::askNext(const Pop3Session::Command &command, const OnRefusal &onRefusal, Then then)
{
    session().sendNext(command, this, judged(onRefusal, std::move(then)));
}

Pop3Session::ReplyHandler MailboxJob::judged(const OnRefusal &onRefusal, Then then)
{
    return [this, onRefusal, then = std::move(then)](const Pop3Reply &reply) {
        if (goesOn(reply, onRefusal))
            then(reply);
    };
}

bool MailboxJob::goesOn(const Pop3Reply &reply, const OnRefusal &onRefusal)
{
    if (ended)
        return false;
    // Checked before Stop, so a lost connection is marked lost either way; the result is Stopped
    // only if a Stop was requested.
    if (reply.broken()) {
        connection.lost();
        finish(session().stopRequested() ? Result::Stopped : Result::Failed);
        return false;
    }
    if (session().stopRequested() && !onRefusal.handedOnAfterStop) {
        connection.failed(Failure::Kind::Stopped);
        endConnectionAndFinish(Result::Stopped);
        return false;
    }
    if (!reply.ok() && onRefusal.endsConnection) {
        connection.endAfterRefusal(reply, onRefusal.notes, [this] { finish(Result::Refused); });
        return false;
    }
    return true;
}

void MailboxJob::finish(Result result)
{
    if (ended)
        return;
    ended = true;
    outcome = result;
    session().withdraw(this);
    emit finished(result);
}

void MailboxJob::endConnectionAndFinish(Result result)
{
    connection.end(false, [this, result](bool) { finish(result); });
}

void MailboxJob::runPart(MailboxJob *part, std::function<void(Result)> then)
{
    part->setParent(this);
    connect(part, &MailboxJob::finished, this, [part, then = std::move(then)](Result result) {
        // deleteLater, not delete, because finished is emitted from inside the part's own finish.
        part->deleteLater();
        then(result);
    });
    part->start();
}
