/*
 * Deletes marked messages on a fresh connection after the original one ended before QUIT was
 * taken. start settles the marks whose unique id was already in doubt, and logIn retries while the
 * server reports the mailbox in use. onUniqueIds matches each remaining mark against a new UIDL
 * listing and sends DELE for each match, and onDelete counts the answers down before QUIT. settle
 * runs on finished, whatever the outcome, and reports every mark's fate.
 */
#include "mailbox/carryoutjob.h"

#include "mailbox/loginjob.h"
#include "mailbox/mailboxquestions.h"
#include "mailbox/messagetable.h"
#include "session/pop3commands.h"

#include <QTimer>

CarryOutJob::CarryOutJob(Connection &connection, const MessageTable &table, QList<PendingMarks::Mark> marks,
                         QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
    , marks(std::move(marks))
    , fates(this->marks.size(), Fate::Unsettled)
{
    // Connected here, so settle runs however the job ends, including the early finish in start.
    connect(this, &MailboxJob::finished, this, &CarryOutJob::settle);
}

void CarryOutJob::start()
{
    using Doubt = UniqueIds::Doubt;
    // Only marks whose id was certain on the old connection need a new connection. When none are,
    // the job connects nowhere.
    bool anyFindable = false;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        switch (marks[i].doubt) {
        case Doubt::None:
            anyFindable = true;
            break;
        case Doubt::Missing:
            fates[i] = Fate::Missing;
            break;
        case Doubt::Malformed:
            fates[i] = Fate::Malformed;
            break;
        case Doubt::Repeated:
            fates[i] = Fate::Repeated;
            break;
        }
    }
    if (!anyFindable) {
        finish(Result::Done);
        return;
    }
    connection.note(tr("***Quillbox: The connection ended before the server took QUIT, so nothing was deleted; "
                       "connecting again to delete the marked messages"));
    logIn(1);
}

void CarryOutJob::logIn(int attempt)
{
    runPart(new LoginJob(connection, connection.account()), [this, attempt](Result outcome) {
        if (outcome == Result::Done) {
            loggedIn = true;
            ask(pop3::uidl(), OnRefusal::keepAsAnswer(), [this](const Pop3Reply &reply) { onUniqueIds(reply); });
            return;
        }
        // Only a refusal carrying IN-USE is retried, and not once a stop has been requested.
        const bool inUse = outcome == Result::Refused && connection.lastRefusal().contains(QLatin1StringView("[IN-USE]"));
        if (inUse && attempt < LoginAttempts && !session().stopRequested()) {
            // The pause grows with each attempt: 1000 ms before the second try and 2000 ms before
            // the third. After the third, the job finishes.
            QTimer::singleShot(attempt * InUsePauseMs, this, [this, attempt] { logIn(attempt + 1); });
            return;
        }
        // A refusal or any other outcome except Stopped ends as Failed.
        finish(outcome == Result::Stopped ? Result::Stopped : Result::Failed);
    });
}

void CarryOutJob::onUniqueIds(const Pop3Reply &reply)
{
    // Without UIDL the marks cannot be found for certain, so none is deleted. The connection still
    // ends with QUIT.
    if (!reply.ok()) {
        for (Fate &fate : fates) {
            if (fate == Fate::Unsettled)
                fate = Fate::NoIdsNow;
        }
        endConnectionAndFinish(Result::Done);
        return;
    }
    const UniqueIds now = pop3::uniqueIdsOf(reply);
    const QHash<QByteArray, qint32> numbersNow = now.numbersById();
    OnRefusal judgedHere = OnRefusal::keepAsAnswer();
    judgedHere.handedOnAfterStop = true;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (fates[i] != Fate::Unsettled)
            continue;
        // An id that now names several messages is skipped, since a DELE could hit the wrong one.
        if (now.repeated.contains(marks[i].uniqueId)) {
            fates[i] = Fate::RepeatedNow;
            continue;
        }
        const auto found = numbersNow.constFind(marks[i].uniqueId);
        if (found == numbersNow.cend()) {
            fates[i] = Fate::Gone;
            continue;
        }
        // Every DELE is sent before any answer arrives. deletesAwaited counts them back down in
        // onDelete.
        ++deletesAwaited;
        // i is captured by value, so each answer settles its own mark.
        ask(pop3::dele(*found), judgedHere, [this, i](const Pop3Reply &answer) { onDelete(i, answer); });
    }
    // No mark matched anything, so the job quits without deleting.
    if (deletesAwaited == 0)
        endConnectionAndFinish(Result::Done);
}

void CarryOutJob::onDelete(qsizetype mark, const Pop3Reply &reply)
{
    fates[mark] = reply.ok() ? Fate::DeleteTaken : Fate::Refused;
    // The last answer ends the connection, and a stop requested meanwhile makes the result
    // Stopped.
    if (--deletesAwaited == 0)
        endConnectionAndFinish(session().stopRequested() ? Result::Stopped : Result::Done);
}

// Whatever happened on the new connection, every mark is told once.
void CarryOutJob::settle()
{
    // A DELE counts only when the server took QUIT and the job did not fail; otherwise the server
    // never committed it.
    const bool taken = connection.farewellWasTaken() && result() != Result::Failed;
    QList<qint32> deleted;
    QList<qint32> notTaken;   // asked for on the new connection, and not carried out there
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (fates[i] == Fate::DeleteTaken)
            (taken ? deleted : notTaken) << marks[i].message;
        else if (fates[i] == Fate::Unsettled && loggedIn)
            notTaken << marks[i].message;
    }
    if (!deleted.isEmpty())
        connection.note(tr("***Quillbox: Deleted on a new connection: %1").arg(table.describe(deleted)));
    if (const QList<qint32> gone = withFate(Fate::Gone); !gone.isEmpty())
        connection.note(tr("***Quillbox: No longer on the server, so nothing was deleted in their place: %1")
                            .arg(table.describe(gone)));

    tellNotDeleted(withFate(Fate::Missing), tr("the server gives no unique ids to find them again, and deleting "
                                               "by number alone could delete other messages"));
    tellNotDeleted(withFate(Fate::Malformed), tr("the server gave them unique ids that are not valid, so they "
                                                 "cannot be found again for certain"));
    tellNotDeleted(withFate(Fate::Repeated) + withFate(Fate::RepeatedNow),
                   tr("the server gave the same unique id to more than one message, so they cannot be found "
                      "again for certain"));
    tellNotDeleted(withFate(Fate::NoIdsNow), tr("the server gave no unique ids on the new connection"));
    tellNotDeleted(withFate(Fate::Refused), tr("the server refused to delete them"));
    tellNotDeleted(notTaken, result() == Result::Failed ? tr("the connection was lost before the server took QUIT")
                                                        : tr("the server did not take QUIT"));
    // Before log-in nothing past start was settled, so every findable mark is named here.
    if (!loggedIn)
        tellNotDeleted(withFate(Fate::Unsettled), result() == Result::Stopped ? tr("the new connection was stopped")
                                                                              : tr("the new connection failed"));
}

QList<qint32> CarryOutJob::withFate(Fate fate) const
{
    QList<qint32> messages;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (fates[i] == fate)
            messages << marks[i].message;
    }
    return messages;
}

void CarryOutJob::tellNotDeleted(const QList<qint32> &messages, const QString &why)
{
    if (messages.isEmpty())
        return;
    const QString text = tr("These marked messages were NOT deleted (%1): %2").arg(why, table.describe(messages));
    connection.note(QStringLiteral("***Quillbox: ") + text);
    // Each group is written both to the connection's log and to the person.
    connection.questions().tell(text);
}
