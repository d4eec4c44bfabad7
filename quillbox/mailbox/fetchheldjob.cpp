/*
 * Makes sure a message is retrieved as text, and retrieved again as bytes when the text alone
 * cannot hold it exactly. Both RetrieveJobs forward their progress through this job's signal.
 */
#include "mailbox/fetchheldjob.h"

#include "mailbox/messagetable.h"
#include "mailbox/retrievejob.h"

FetchHeldJob::FetchHeldJob(Connection &connection, MessageTable &table, qint32 message, QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , message(message)
{
}

void FetchHeldJob::start()
{
    if (table.isRetrieved(message)) {
        asBytesWhenNeeded();
        return;
    }
    auto *text = new RetrieveJob(connection, table, message, pop3::Body::AsText);
    connect(text, &RetrieveJob::progress, this, &FetchHeldJob::progress);
    runPart(text, [this](Result result) {
        if (result == Result::Done)
            asBytesWhenNeeded();
        else
            finish(result);
    });
}

void FetchHeldJob::asBytesWhenNeeded()
{
    const MessageTable::RetrievedMessage retrieved = table.retrieved(message);
    // No byte retrieval is needed when the body was refused, the text is already exact, or the
    // held bytes are already kept.
    if (retrieved.BodyRefused || retrieved.BodyExact || !retrieved.Held.isEmpty()) {
        finish(Result::Done);
        return;
    }
    auto *bytes = new RetrieveJob(connection, table, message, pop3::Body::AsBytes);
    connect(bytes, &RetrieveJob::progress, this, &FetchHeldJob::progress);
    runPart(bytes, [this](Result result) { finish(result); });
}
