#pragma once

#include "mailbox/mailboxjob.h"
#include "mailbox/pendingmarks.h"

class MessageTable;

// Carrying out marks the server never took: a new connection, each marked message found by its
// unique id (RFC 1939 UIDL) and never by its number alone, since another client may have moved the
// numbers meanwhile, then "DELE" for each and "QUIT". A message is deleted only when its id finds
// it beyond doubt, on the connection it was marked on and on the new one. Every mark is accounted
// for at the end: deleted (its DELE and the QUIT taken), no longer on the server, or named to the
// person as not deleted, with the reason.
class CarryOutJob : public MailboxJob
{
    Q_OBJECT
public:
    // A server that allows one session per mailbox may still hold the dropped one for a moment
    // ("[IN-USE]", RFC 2449): the log-in is tried again after a pause, a few times.
    static constexpr int LoginAttempts = 3;
    static constexpr int InUsePauseMs = 1000;

    CarryOutJob(Connection &connection, const MessageTable &table, QList<PendingMarks::Mark> marks,
                QObject *parent = nullptr);
    void start() override;

private:
    // What became of a mark.
    enum class Fate { Unsettled, DeleteTaken, Refused, Gone, NoIdsNow, RepeatedNow, Missing, Malformed, Repeated };

    void logIn(int attempt);
    void onUniqueIds(const Pop3Reply &reply);
    void onDelete(qsizetype mark, const Pop3Reply &reply);
    void settle();
    QList<qint32> withFate(Fate fate) const;
    void tellNotDeleted(const QList<qint32> &messages, const QString &why);

    const MessageTable &table;
    QList<PendingMarks::Mark> marks;
    QList<Fate> fates;
    qsizetype deletesAwaited = 0;
    bool loggedIn = false;
};
