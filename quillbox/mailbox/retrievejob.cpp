#include "mailbox/retrievejob.h"

#include "mailbox/messagetable.h"
#include "text/storedmessage.h"

RetrieveJob::RetrieveJob(Connection &connection, MessageTable &table, qint32 message, pop3::Body body,
                         QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , message(message)
    , body(body)
{
}

void RetrieveJob::start()
{
    const qint32 size = table.at(message).Bytes;
    emit progress(message, 0, size);
    connect(&session(), &Pop3Session::progress, this, [this](qint64 received, qint64 expected) {
        emit progress(message, received, expected);
    });
    OnRefusal kept = OnRefusal::keepAsAnswer();
    kept.handedOnAfterStop = true;   // a body that came whole within the Stop's grace is kept
    ask(pop3::retr(message, size, body), kept, [this](const Pop3Reply &reply) { onBody(reply); });
}

void RetrieveJob::onBody(const Pop3Reply &reply)
{
    if (body == pop3::Body::AsBytes) {
        // The bytes are asked for only once the text is in (FetchHeldJob).
        if (reply.ok() && table.isRetrieved(message))
            table.editRetrieved(message).Held = storedMessage(reply.bytes);
    } else {
        // The message as the server sent it, or its refusal, is the body from now on.
        MessageTable::RetrievedMessage &retrieved = table.editRetrieved(message);
        retrieved.Body = reply.ok() ? reply.text : reply.statusLine + QStringLiteral("\r\n");
        retrieved.BodyExact = reply.textExact;
        retrieved.BodyRefused = !reply.ok();
        table.changed(message);
    }
    if (session().stopRequested())
        endConnectionAndFinish(Result::Stopped);
    else
        finish(Result::Done);
}
