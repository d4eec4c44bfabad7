#pragma once

#include "mailbox/mailboxjob.h"

class MessageTable;
class PendingMarks;

// Taking every mark back ("RSET"). A refusal ends the connection with "***Quillbox: RSET failure!".
class ResetJob : public MailboxJob
{
    Q_OBJECT
public:
    ResetJob(Connection &connection, MessageTable &table, PendingMarks &marks, QObject *parent = nullptr);
    void start() override;

private:
    MessageTable &table;
    PendingMarks &marks;
};
