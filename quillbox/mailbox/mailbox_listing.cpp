// Counting the messages and listing every header.
#include "mailbox/mailbox.h"

#include "session/pop3commands.h"
#include "text/messageheader.h"

bool Mailbox::FetchHeaders()
{
    setState(State::Listing);
    const pop3::Stat stat = pop3::stat(*pop3);
    if (!accepted(stat.reply, {{}, {}, QStringLiteral("STAT failure!")}))
        return false;
    const qint32 count = stat.count.value_or(0);
    if (count == 0) {
        endConnection(false);
        return false;
    }

    // The replies come strictly in order, whether one command or many are in flight.
    const qsizetype inFlight = pipelining ? HeadersInFlight : 1;
    // Many servers leave the size out of their answer to TOP; when the first accepted TOP brings
    // none, one LIST gives every size.
    std::optional<QHash<qint32, qint32>> listedSizes;
    bool sizesChecked = false;
    bool sizesAsked = false;
    qint32 asked = 0;
    qint32 listed = 0;
    Messages.reserve(qMin<qsizetype>(count, 100000) + 1);
    emit listingProgress(0, count);
    // Bounded: every turn takes one reply, and no more are asked for than there are messages
    // plus one LIST.
    while (listed < count || (sizesAsked && !listedSizes)) {
        // The window is refilled once half of it has been answered, so that the commands go out
        // in batches.
        if (pop3->commandsInFlight() <= inFlight / 2) {
            while (asked < count && pop3->commandsInFlight() < inFlight && pop3->bytesUnread() < UnreadBytesLimit)
                pop3::top(*pop3, ++asked);
        }
        const Pop3Reply reply = pop3->next();
        if (stopAfterReply(reply))
            return false;
        if (reply.command == Pop3Command::List) {
            listedSizes = pop3::sizesOf(reply);
            for (qint32 earlier = 1; earlier <= listed; ++earlier)
                Messages[earlier].Bytes = listedSizes->value(earlier, 0);
            continue;
        }

        const qint32 n = ++listed;
        Messages.resize(qsizetype(n) + 1);
        MessageEntry &entry = Messages[n];
        listHeader(reply, entry);
        if (!sizesChecked && reply.ok()) {
            sizesChecked = true;
            if (!reply.size) {
                pop3::list(*pop3);
                sizesAsked = true;
            }
        }
        entry.Bytes = listedSizes ? listedSizes->value(n, 0) : reply.size.value_or(0);
        emit entryListed(n);
        emit listingProgress(n, count);
    }
    return true;
}

// The entry's fields from a reply to "TOP"; a refused header keeps the server's refusal.
void Mailbox::listHeader(const Pop3Reply &reply, MessageEntry &entry)
{
    if (!reply.ok()) {
        entry.HeaderRefused = reply.statusLine;
        return;
    }
    const MessageHeader header = readMessageHeader(reply.bytes);
    entry.From = header.from.shown;
    entry.Subject = header.subject.shown;
    entry.Date = header.date.shown;
    entry.HasSubject = header.subject.present;
    const auto addAsSent = [&entry](QLatin1StringView name, const HeaderField &field) {
        if (field.present)
            entry.FieldsAsSent << name + field.raw;
    };
    addAsSent(QLatin1StringView("From:"), header.from);
    addAsSent(QLatin1StringView("Subject:"), header.subject);
    addAsSent(QLatin1StringView("Date:"), header.date);
}
