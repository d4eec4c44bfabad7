/*
 * Connects as a chain of parts run through runPart: LoginJob, then ListingJob, then a MarkJob when
 * the rules choose messages. Each callback decides the next step, and end() turns the Opened
 * outcome into the Result given to finish(). A pipelined listing that received an unasked reply
 * quits, clears the table and lists again once without pipelining; listedAgain limits this to one
 * retry.
 */
#include "mailbox/connectjob.h"

#include "account/senderrules.h"
#include "mailbox/listingjob.h"
#include "mailbox/loginjob.h"
#include "mailbox/markjob.h"
#include "mailbox/messagetable.h"

ConnectJob::ConnectJob(Connection &connection, MessageTable &table, PendingMarks &marks, const SenderRules *rules,
                       const modQuillbox &account, QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , marks(marks)
    , rules(rules)
    , account(account)
{
}

void ConnectJob::start()
{
    // Clears the table so that a new connection starts with no entries.
    table.clear();
    logIn();
}

void ConnectJob::logIn()
{
    auto *login = new LoginJob(connection, account);
    auto *listing = new ListingJob(connection, table, this);
    connect(listing, &ListingJob::progress, this, &ConnectJob::listingProgress);
    // STAT goes out right after the password, before the log-in reply. The listing's own start()
    // then sends nothing more, because askForCount() ignores a second call.
    connect(login, &LoginJob::credentialsSent, listing, &ListingJob::askForCount);
    runPart(login, [this, listing](Result loggedIn) {
        if (loggedIn != Result::Done) {
            // After a failed log-in the listing never runs, so it is disposed of here.
            listing->deleteLater();
            end(loggedIn == Result::Stopped ? Opened::Stopped : Opened::Failed);
            return;
        }
        runPart(listing, [this, listing](Result result) { listed(result, listing->foundEmpty()); });
    });
}

void ConnectJob::listed(Result result, bool empty)
{
    if (result == Result::Stopped) {
        end(Opened::Stopped);
        return;
    }
    if (result != Result::Done) {
        end(Opened::Failed);
        return;
    }
    if (empty) {
        // On a count of zero the listing has already ended the connection itself.
        end(session().stopRequested() ? Opened::Stopped : Opened::Empty);
        return;
    }
    // A reply that no command asked for shifts every later one.
    if (session().pipelining() && session().receivedUnasked() && !listedAgain) {
        // From here on pipelining stays off, so the second listing sends one command at a time.
        listedAgain = true;
        connection.distrustPipelining();
        connection.note(tr("***Quillbox: The server sent a reply that no command asked for, so the headers may "
                           "stand under the wrong messages; they are listed again, one command at a time"));
        // No question is asked if the QUIT fails. Whatever the outcome, the table is emptied and
        // listingRestarted() is emitted before the log-in starts again.
        connection.end(false, [this](bool) {
            table.clear();
            emit listingRestarted();
            logIn();
        });
        return;
    }
    connection.setState(MailboxState::Ready);
    markByRule();
}

void ConnectJob::markByRule()
{
    QList<qint32> chosen;
    qint32 fromBlocked = 0;
    qint32 judgedSpam = 0;
    // Without rules the loop does not run, nothing is chosen and the result is Listed. Messages
    // are numbered from 1.
    for (qint32 n = 1; rules && n <= table.count(); ++n) {
        const MessageEntry &entry = table.at(n);
        switch (rules->decide(entry.senderAddress())) {
        case SenderRules::Decision::BlockedSender:
        case SenderRules::Decision::BlockedDomain:
            chosen << n;
            ++fromBlocked;
            break;
        case SenderRules::Decision::None:
            // Marked as spam only when no sender rule decided and the rules say to follow the
            // server's verdict; trusted senders are never marked. Example: 3 blocked and 2 judged
            // spam give "Marked 5 by rule: 3 …, 2 …".
            if (entry.JudgedSpam && rules->marksServerSpam()) {
                chosen << n;
                ++judgedSpam;
            }
            break;
        case SenderRules::Decision::Trusted:
            break;
        }
    }
    if (chosen.isEmpty()) {
        end(Opened::Listed);
        return;
    }
    runPart(new MarkJob(connection, table, marks, chosen), [this, fromBlocked, judgedSpam](Result marked) {
        if (marked == Result::Done) {
            connection.note(tr("***Quillbox: Marked %1 by rule: %2 from blocked senders, %3 judged spam by the server")
                                .arg(fromBlocked + judgedSpam).arg(fromBlocked).arg(judgedSpam));
            emit markedByRule(fromBlocked, judgedSpam);
        }
        end(marked == Result::Done ? Opened::Listed : marked == Result::Stopped ? Opened::Stopped : Opened::Failed);
    });
}

void ConnectJob::end(Opened opened)
{
    how = opened;
    // Listed and Empty both count as Done.
    finish(opened == Opened::Listed || opened == Opened::Empty ? Result::Done
           : opened == Opened::Stopped                          ? Result::Stopped
                                                                : Result::Failed);
}
