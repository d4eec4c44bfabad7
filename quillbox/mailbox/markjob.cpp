/*
 * Sends a DELE for each chosen message at once and counts the replies still awaited. Each accepted
 * reply marks the table entry and records it among the pending marks, with its unique id and
 * doubt. The first refusal withdraws the DELEs still queued and subtracts them from the count. The
 * job ends only once that count reaches zero.
 */
#include "mailbox/markjob.h"

#include "mailbox/messagetable.h"
#include "mailbox/pendingmarks.h"
#include "session/pop3commands.h"

MarkJob::MarkJob(Connection &connection, MessageTable &table, PendingMarks &marks, QList<qint32> messages,
                 QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , marks(marks)
    , messages(std::move(messages))
{
}

void MarkJob::start()
{
    OnRefusal judgedHere = OnRefusal::keepAsAnswer();
    judgedHere.handedOnAfterStop = true;   // a mark the server took is a mark, Stop or not
    for (const qint32 n : std::as_const(messages)) {
        ++awaited;
        ask(pop3::dele(n), judgedHere, [this, n](const Pop3Reply &reply) { onReply(n, reply); });
    }
}

void MarkJob::onReply(qint32 message, const Pop3Reply &reply)
{
    --awaited;
    if (reply.ok()) {
        table.edit(message).Deleted = true;
        marks.taken({message, table.uniqueIdOf(message), table.doubtAbout(message)});
        table.changed(message);
    } else if (!refusal) {
        refusal = reply;
        awaited -= session().withdraw(this);
    }
    if (awaited > 0)
        return;
    // Stop outranks a refusal: it ends with QUIT and Result::Stopped.
    if (session().stopRequested())
        endConnectionAndFinish(Result::Stopped);
    else if (refusal)
        connection.endAfterRefusal(*refusal, {{}, QStringLiteral("***Quillbox: DELE failure!"), {}},
                                   [this] { finish(Result::Refused); });
    else
        finish(Result::Done);
}
