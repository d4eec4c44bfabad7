#pragma once

#include "mailbox/mailboxjob.h"

// Disconnect between two steps: "QUIT", after which the server carries out the deletions.
class DisconnectJob : public MailboxJob
{
    Q_OBJECT
public:
    using MailboxJob::MailboxJob;
    void start() override { endConnectionAndFinish(Result::Done); }
};
