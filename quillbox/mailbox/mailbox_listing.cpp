// Counting the messages and listing every header, with their sizes and unique ids.
#include "mailbox/mailbox.h"

#include "session/pop3commands.h"
#include "text/messageheader.h"

namespace {
// What a header is taken to cost before any has been read, and at least.
constexpr qint64 FirstHeaderEstimate = 2048;
constexpr qint64 SmallestHeaderEstimate = 256;
// Headers asked for at first, before the server has shown any; from then on the flight may hold
// four times as many as it has shown.
constexpr qint64 FirstFlight = 256;
}

Mailbox::Opened Mailbox::FetchHeaders()
{
    setState(State::Listing);
    uniqueIds.clear();
    // Pipelined, what the listing needs besides the headers goes out with STAT in one write
    // (RFC 2449): every size, and the unique ids that find a marked message again later.
    pop3::stat(*pop3);
    if (pipelining) {
        pop3::list(*pop3);
        if (offersUniqueIds)
            pop3::uidl(*pop3);
    }
    const Pop3Reply stat = pop3->next();
    if (!accepted(stat, {{}, {}, QStringLiteral("STAT failure!")}))
        return pop3->stopRequested() ? Opened::Stopped : Opened::Failed;
    const std::optional<qint32> counted = pop3::countOf(stat);
    if (!counted)
        note(tr("***Quillbox: The number of messages cannot be read from \"%1\"; the mailbox is taken as empty")
                 .arg(stat.statusLine.left(200)));
    qint32 count = counted.value_or(0);

    std::optional<QHash<qint32, qint32>> listedSizes;
    if (pipelining) {
        const Pop3Reply list = pop3->next();
        if (stopAfterReply(list))
            return Opened::Stopped;
        if (list.ok()) {
            listedSizes = pop3::sizesOf(list);
            // A count beyond what the server lists is no mailbox to list.
            qint32 highest = 0;
            for (auto it = listedSizes->cbegin(); it != listedSizes->cend(); ++it)
                highest = qMax(highest, it.key());
            if (highest < count) {
                note(tr("***Quillbox: The server counts %1 messages but lists %2; only those are read")
                         .arg(count).arg(highest));
                count = highest;
            }
        }
        if (offersUniqueIds) {
            const Pop3Reply ids = pop3->next();
            if (stopAfterReply(ids))
                return Opened::Stopped;
            uniqueIds = pop3::uniqueIdsOf(ids);
        }
    }
    if (count == 0) {
        endConnection(false);
        return pop3->stopRequested() ? Opened::Stopped : Opened::Empty;
    }

    // Many servers leave the size out of their answer to TOP; one at a time, when the first
    // accepted TOP brings none, one LIST gives every size.
    bool sizesChecked = pipelining;   // pipelined, LIST went out with STAT
    bool sizesAsked = false;
    qint32 asked = 0;
    qint32 listed = 0;
    qint64 headerBytes = 0;
    int refusedInARow = 0;
    Messages.reserve(qMin<qsizetype>(count, 100000) + 1);
    emit listingProgress(0, count);
    // Bounded: every turn takes one reply, and no more are asked for than there are messages
    // plus one LIST.
    while (listed < asked || asked < count || (sizesAsked && !listedSizes)) {
        if (!pipelining) {
            if (pop3->commandsInFlight() == 0 && asked < count)
                pop3::top(*pop3, ++asked);
        } else {
            // The flight is bounded by the bytes its replies are expected to bring, and grows with
            // what the server has shown it holds, so that a count it cannot back up costs little.
            // It is refilled once half of it has been answered, so that the commands go out in
            // batches of one write.
            const qint64 perHeader = listed > 0 ? qMax(headerBytes / listed, SmallestHeaderEstimate)
                                                : FirstHeaderEstimate;
            const qint64 flight = qMin<qint64>(BytesInFlight / perHeader, qMax<qint64>(FirstFlight, 4LL * listed));
            if (asked - listed <= flight / 2) {
                while (asked < count && asked - listed < flight)
                    pop3::top(*pop3, ++asked);
            }
        }
        const Pop3Reply reply = pop3->next();
        if (stopAfterReply(reply))
            return Opened::Stopped;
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
        headerBytes += reply.bytes.size();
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

        refusedInARow = reply.ok() ? 0 : refusedInARow + 1;
        if (refusedInARow == RefusalsBeforeGivingUp && asked < count) {
            note(tr("***Quillbox: The server refused %1 headers in a row; it does not hold the %2 messages "
                    "it counted, so the listing stops at %3")
                     .arg(RefusalsBeforeGivingUp).arg(count).arg(asked));
            count = asked;
        }
    }

    if (!pipelining && offersUniqueIds) {
        pop3::uidl(*pop3);
        const Pop3Reply ids = pop3->next();
        if (stopAfterReply(ids))
            return Opened::Stopped;
        uniqueIds = pop3::uniqueIdsOf(ids);
    }
    return Opened::Listed;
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
