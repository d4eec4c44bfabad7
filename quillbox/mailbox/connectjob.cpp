#include "mailbox/connectjob.h"

#include "mailbox/listingjob.h"
#include "mailbox/loginjob.h"
#include "mailbox/messagetable.h"

ConnectJob::ConnectJob(Connection &connection, MessageTable &table, const modQuillbox &account, QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , account(account)
{
}

void ConnectJob::start()
{
    table.clear();
    logIn();
}

void ConnectJob::logIn()
{
    auto *login = new LoginJob(connection, account);
    auto *listing = new ListingJob(connection, table, this);
    connect(listing, &ListingJob::progress, this, &ConnectJob::listingProgress);
    connect(login, &LoginJob::credentialsSent, listing, &ListingJob::askForCount);
    runPart(login, [this, listing](Result loggedIn) {
        if (loggedIn != Result::Done) {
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
        end(session().stopRequested() ? Opened::Stopped : Opened::Empty);
        return;
    }
    // A reply that no command asked for shifts every later one.
    if (session().pipelining() && session().receivedUnasked() && !listedAgain) {
        listedAgain = true;
        connection.distrustPipelining();
        connection.note(tr("***Quillbox: The server sent a reply that no command asked for, so the headers may "
                           "stand under the wrong messages; they are listed again, one command at a time"));
        connection.end(false, [this](bool) {
            table.clear();
            emit listingRestarted();
            logIn();
        });
        return;
    }
    connection.setState(MailboxState::Ready);
    end(Opened::Listed);
}

void ConnectJob::end(Opened opened)
{
    how = opened;
    finish(opened == Opened::Listed || opened == Opened::Empty ? Result::Done
           : opened == Opened::Stopped                          ? Result::Stopped
                                                                : Result::Failed);
}
