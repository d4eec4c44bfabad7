#pragma once

#include "account/modquillbox.h"
#include "mailbox/mailboxjob.h"

class MessageTable;
class PendingMarks;
class SenderRules;

// Connect: the log-in, then the listing, with the count asked for right behind the password. When
// the server answered out of step while pipelined, the headers may stand under the wrong messages:
// they are listed again on a new connection, one command at a time. Once listed, the messages the
// person's rules say to mark are marked for deletion at once (nothing is deleted before
// Disconnect, and Reset takes the marks back).
class ConnectJob : public MailboxJob
{
    Q_OBJECT
public:
    enum class Opened { Listed, Empty, Stopped, Failed };
    Q_ENUM(Opened)

    ConnectJob(Connection &connection, MessageTable &table, PendingMarks &marks, const SenderRules *rules,
               const modQuillbox &account, QObject *parent = nullptr);
    void start() override;
    Opened opened() const { return how; }

signals:
    void listingProgress(qint32 listed, qint32 count);
    void listingRestarted();   // the entries listed so far are gone; the listing starts again
    // The rules marked these: from blocked senders or domains, and judged spam by the server.
    void markedByRule(qint32 fromBlocked, qint32 judgedSpam);

private:
    void logIn();
    void listed(MailboxJob::Result result, bool empty);
    void markByRule();
    void end(Opened opened);

    MessageTable &table;
    PendingMarks &marks;
    const SenderRules *rules;
    modQuillbox account;
    bool listedAgain = false;
    Opened how = Opened::Failed;
};
