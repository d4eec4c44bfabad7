#pragma once

#include "mailbox/mailboxjob.h"
#include "session/pop3commands.h"

class MessageTable;

// Retrieving a message ("RETR"): as text for the body box, kept in its entry for the rest of the
// connection; or as the bytes the server holds, for saving a message whose text is not all UTF-8.
// A refusal is kept as the answer; a body cut off by a failed connection is never kept.
class RetrieveJob : public MailboxJob
{
    Q_OBJECT
public:
    RetrieveJob(Connection &connection, MessageTable &table, qint32 message, pop3::Body body,
                QObject *parent = nullptr);
    void start() override;

signals:
    void progress(qint32 message, qint64 received, qint64 expected);

private:
    void onBody(const Pop3Reply &reply);

    MessageTable &table;
    qint32 message;
    pop3::Body body;
};
