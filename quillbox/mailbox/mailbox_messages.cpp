// Operations on single messages: bodies fetched once and kept, deletion marks.
#include "mailbox/mailbox.h"

#include "session/pop3commands.h"
#include "text/storedmessage.h"

#include <optional>

bool Mailbox::retrieve(qint32 n)
{
    if (n < 1 || n >= Messages.size())
        return false;
    if (Messages[n].Retrieved)
        return true;
    if (!isReady())
        return false;
    const Step step(*this);
    emit bodyProgress(n, 0, Messages[n].Bytes);
    const auto progress = connect(pop3, &Pop3Session::progress, this, [this, n](qint64 received, qint64 expected) {
        emit bodyProgress(n, received, expected);
    });
    const Pop3Reply reply = pop3::retr(*pop3, n, Messages[n].Bytes);
    disconnect(progress);
    // A body cut off by a failed connection is never kept.
    if (stopAfterReply(reply) && reply.broken())
        return false;
    // The message as the server sent it, or its refusal, is the body from now on.
    MessageEntry &entry = Messages[n];
    entry.Body = reply.ok() ? reply.text : reply.statusLine + QStringLiteral("\r\n");
    entry.BodyExact = reply.textExact;
    entry.BodyRefused = !reply.ok();
    entry.Retrieved = true;
    emit entryChanged(n);
    return true;
}

std::optional<QByteArray> Mailbox::heldMessage(qint32 n)
{
    if (!retrieve(n) || Messages[n].BodyRefused)
        return std::nullopt;
    MessageEntry &entry = Messages[n];
    if (entry.BodyExact)
        return storedMessage(entry.Body.toUtf8());
    if (entry.Held.isEmpty()) {
        if (!isReady())
            return std::nullopt;
        const Step step(*this);
        const Pop3Reply reply = pop3::retr(*pop3, n, entry.Bytes, pop3::Body::AsBytes);
        if ((stopAfterReply(reply) && reply.broken()) || !reply.ok())
            return std::nullopt;
        entry.Held = storedMessage(reply.bytes);
    }
    return entry.Held;
}

bool Mailbox::markForDeletion(const QList<qint32> &chosen)
{
    if (!isReady())
        return false;
    QList<qint32> toMark;
    for (const qint32 n : chosen) {
        if (n >= 1 && n < Messages.size() && !Messages[n].Deleted && !toMark.contains(n))
            toMark << n;
    }
    if (toMark.isEmpty())
        return false;
    const Step step(*this);
    // One DELE each, all at once when the server takes commands ahead of their replies. Every
    // reply is read before the connection may end, so that the table shows each mark the server
    // took: a QUIT carries out all of them.
    if (pipelining) {
        for (const qint32 n : std::as_const(toMark))
            pop3::dele(*pop3, n);
    }
    std::optional<Pop3Reply> refusal;
    Pop3Reply reply;
    for (const qint32 n : std::as_const(toMark)) {
        if (!pipelining) {
            if (refusal || pop3->stopRequested())
                break;
            pop3::dele(*pop3, n);
        }
        reply = pop3->next();
        if (reply.broken())
            break;
        if (reply.ok()) {
            Messages[n].Deleted = true;
            emit entryChanged(n);
        } else if (!refusal) {
            refusal = reply;
        }
    }
    if (stopAfterReply(reply))
        return false;
    if (refusal) {
        lastRefusal = refusal->statusLine;
        endAfterRefusal({{}, QStringLiteral("***Quillbox: DELE failure!"), {}});
        return false;
    }
    return true;
}

bool Mailbox::resetMarks()
{
    if (!isReady())
        return false;
    const Step step(*this);
    if (!accepted(pop3::rset(*pop3), {{}, QStringLiteral("***Quillbox: RSET failure!"), {}}))
        return false;
    for (qint32 n = 1; n < Messages.size(); ++n) {
        if (Messages[n].Deleted) {
            Messages[n].Deleted = false;
            emit entryChanged(n);
        }
    }
    return true;
}
