#pragma once

#include "mailbox/mailboxjob.h"

class MessageTable;

// A message as the server holds it, for saving: retrieved first when it has not been, and once
// more as bytes when its body is not all UTF-8, so that nothing of it is lost.
class FetchHeldJob : public MailboxJob
{
    Q_OBJECT
public:
    FetchHeldJob(Connection &connection, MessageTable &table, qint32 message, QObject *parent = nullptr);
    void start() override;

signals:
    void progress(qint32 message, qint64 received, qint64 expected);

private:
    void asBytesWhenNeeded();

    MessageTable &table;
    qint32 message;
};
