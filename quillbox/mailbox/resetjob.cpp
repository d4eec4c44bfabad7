/*
 * Sends RSET and, once the server takes it, forgets the pending marks and clears the Deleted flag
 * of every entry the table has marked, then finishes.
 */
#include "mailbox/resetjob.h"

#include "mailbox/messagetable.h"
#include "mailbox/pendingmarks.h"
#include "session/pop3commands.h"

ResetJob::ResetJob(Connection &connection, MessageTable &table, PendingMarks &marks, QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , marks(marks)
{
}

void ResetJob::start()
{
    ask(pop3::rset(), OnRefusal::endConnection({{}, QStringLiteral("***Quillbox: RSET failure!"), {}}),
        [this](const Pop3Reply &) {
            marks.forgetAll();
            // Each cleared entry is reported through changed(), so that what shows it no longer
            // shows it marked.
            for (const qint32 n : table.marked()) {
                table.edit(n).Deleted = false;
                table.changed(n);
            }
            finish(Result::Done);
        });
}
