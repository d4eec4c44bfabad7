// Marks the server did not take: when a connection with marked messages ends without the server
// taking its QUIT, nothing was deleted. The marks are carried out on a new connection, each message
// found by its unique id (RFC 1939 UIDL) and never by its number alone, since another client may
// have moved the numbers meanwhile.
#include "mailbox/mailbox.h"

#include "mailbox/mailboxquestions.h"
#include "session/pop3commands.h"
#include "text/elide.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

namespace {
// A server that allows one session per mailbox may still hold the dropped one for a moment
// ("[IN-USE]", RFC 2449): the log-in is tried again after a pause, a few times.
constexpr int LoginAttempts = 3;
constexpr int InUsePauseMs = 1000;

void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
}

void Mailbox::carryOutMarks()
{
    if (!carryOutPending || isBusy() || current != State::Disconnected)
        return;
    const Step step(*this);
    // Whatever happens on the new connection is told once, and the marks are settled by it. A
    // closing window may have shortened the waits meanwhile.
    const int usualTimeout = pop3->replyTimeout();
    carryingOut = true;
    const auto settled = qScopeGuard([this, usualTimeout] {
        carryOutPending = false;
        marksCommitted = true;
        carryingOut = false;
        pop3->setReplyTimeout(usualTimeout);
    });
    marksCommitted = false;

    QList<qint32> unknown;
    QList<qint32> findable;
    for (qint32 n = 1; n < Messages.size(); ++n) {
        if (Messages[n].Deleted)
            (uniqueIds.contains(n) ? findable : unknown) << n;
    }
    if (!unknown.isEmpty())
        tellNotDeleted(unknown, tr("the server gives no unique ids to find them again, and deleting by "
                                   "number alone could delete other messages"));
    if (findable.isEmpty())
        return;

    note(tr("***Quillbox: The connection ended before the server took QUIT, so nothing was deleted; "
            "connecting again to delete the marked messages"));
    if (!logInAgain()) {
        tellNotDeleted(findable, tr("the new connection failed"));
        return;
    }
    pop3::uidl(*pop3);
    const Pop3Reply ids = pop3->next();
    if (stopAfterReply(ids) || !ids.ok()) {
        if (!ids.broken() && !pop3->stopRequested())
            endConnection(false);
        tellNotDeleted(findable, tr("the server gave no unique ids on the new connection"));
        return;
    }
    QHash<QByteArray, qint32> numberNow;
    const QHash<qint32, QByteArray> now = pop3::uniqueIdsOf(ids);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        numberNow.insert(it.value(), it.key());

    QList<qint32> gone;
    QList<std::pair<qint32, qint32>> found;   // the message's number then, and now
    for (const qint32 n : std::as_const(findable)) {
        const auto at = numberNow.constFind(uniqueIds.value(n));
        if (at == numberNow.cend())
            gone << n;
        else
            found.append({n, *at});
    }
    if (pipelining) {
        for (const auto &[then, now] : std::as_const(found))
            pop3::dele(*pop3, now);
    }
    QList<qint32> deleted;
    QList<qint32> refused;
    for (const auto &[then, now] : std::as_const(found)) {
        if (!pipelining)
            pop3::dele(*pop3, now);
        const Pop3Reply reply = pop3->next();
        if (reply.broken())
            break;
        (reply.ok() ? deleted : refused) << then;
    }
    endConnection(false);
    if (!marksCommitted) {
        QList<qint32> all;
        for (const auto &[then, now] : std::as_const(found))
            all << then;
        tellNotDeleted(all, tr("the server did not take QUIT"));
        return;
    }
    if (!deleted.isEmpty())
        note(tr("***Quillbox: Deleted on a new connection: %1").arg(describe(deleted)));
    if (!gone.isEmpty())
        note(tr("***Quillbox: No longer on the server, so nothing was deleted in their place: %1").arg(describe(gone)));
    if (!refused.isEmpty())
        tellNotDeleted(refused, tr("the server refused to delete them"));
}

bool Mailbox::logInAgain()
{
    for (int attempt = 1; attempt <= LoginAttempts; ++attempt) {
        if (Login(loggedInAs))
            return true;
        if (pop3->stopRequested() || !lastRefusal.contains(QLatin1StringView("[IN-USE]")))
            return false;
        if (attempt < LoginAttempts)
            pause(attempt * InUsePauseMs);
    }
    return false;
}

void Mailbox::tellNotDeleted(const QList<qint32> &messages, const QString &why)
{
    const QString text = tr("These marked messages were NOT deleted (%1): %2").arg(why, describe(messages));
    note(QStringLiteral("***Quillbox: ") + text);
    questions.tell(text);
}

// "3 (Lunch on Friday), 5 (no subject)"
QString Mailbox::describe(const QList<qint32> &messages) const
{
    QStringList described;
    for (const qint32 n : messages) {
        const MessageEntry &entry = Messages[n];
        const QString subject = entry.HasSubject ? elided(entry.Subject.trimmed(), 80) : tr("no subject");
        described << QStringLiteral("%1 (%2)").arg(n).arg(subject);
    }
    return described.join(QLatin1StringView(", "));
}
