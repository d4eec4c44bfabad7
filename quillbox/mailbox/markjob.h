#pragma once

#include "mailbox/mailboxjob.h"

class MessageTable;
class PendingMarks;

// Marking messages for deletion: one "DELE" each, all at once when the server pipelines. Every
// reply is read before the connection may end, so that the table shows each mark the server took:
// a QUIT carries out all of them. After a refusal no further DELE goes out, and once every reply is
// in, the connection ends with "***Quillbox: DELE failure!".
class MarkJob : public MailboxJob
{
    Q_OBJECT
public:
    MarkJob(Connection &connection, MessageTable &table, PendingMarks &marks, QList<qint32> messages,
            QObject *parent = nullptr);
    void start() override;

private:
    void onReply(qint32 message, const Pop3Reply &reply);

    MessageTable &table;
    PendingMarks &marks;
    QList<qint32> messages;
    qsizetype awaited = 0;
    std::optional<Pop3Reply> refusal;
};
