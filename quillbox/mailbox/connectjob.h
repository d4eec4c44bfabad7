#pragma once

#include "account/modquillbox.h"
#include "mailbox/mailboxjob.h"

class MessageTable;

// Connect: the log-in, then the listing, with the count asked for right behind the password. When
// the server answered out of step while pipelined, the headers may stand under the wrong messages:
// they are listed again on a new connection, one command at a time.
class ConnectJob : public MailboxJob
{
    Q_OBJECT
public:
    enum class Opened { Listed, Empty, Stopped, Failed };
    Q_ENUM(Opened)

    ConnectJob(Connection &connection, MessageTable &table, const modQuillbox &account, QObject *parent = nullptr);
    void start() override;
    Opened opened() const { return how; }

signals:
    void listingProgress(qint32 listed, qint32 count);
    void listingRestarted();   // the entries listed so far are gone; the listing starts again

private:
    void logIn();
    void listed(MailboxJob::Result result, bool empty);
    void end(Opened opened);

    MessageTable &table;
    modQuillbox account;
    bool listedAgain = false;
    Opened how = Opened::Failed;
};
