#include "mailbox/listingjob.h"

#include "mailbox/messagetable.h"
#include "session/pop3commands.h"
#include "text/messageheader.h"

ListingJob::ListingJob(Connection &connection, MessageTable &table, QObject *parent)
    : MailboxJob(connection, parent)
    , table(table)
{
}

void ListingJob::askForCount()
{
    if (countAsked)
        return;
    countAsked = true;
    ask(pop3::stat(), OnRefusal::endConnection({{}, {}, QStringLiteral("STAT failure!")}),
        [this](const Pop3Reply &reply) { onCount(reply); });
}

void ListingJob::start()
{
    connection.setState(MailboxState::Listing);
    askForCount();
}

void ListingJob::onCount(const Pop3Reply &stat)
{
    counted = true;
    const std::optional<qint32> number = pop3::countOf(stat);
    if (!number)
        connection.note(tr("***Quillbox: The number of messages cannot be read from \"%1\"; the mailbox is "
                           "taken as empty").arg(stat.statusLine.left(200)));
    count = number.value_or(0);
    if (count == 0) {
        empty = true;
        endConnectionAndFinish(Result::Done);
        return;
    }
    table.reserve(count);
    emit progress(0, count);
    askForHeaders();
}

// The flight is bounded by the bytes its replies are expected to bring, and grows with the headers
// the server has shown it holds, so that a count it cannot back up costs little. It is refilled once
// half of it has been answered, so that the commands go out in batches of one write.
void ListingJob::askForHeaders()
{
    const qint64 perHeader = listed > 0 ? qMax(headerBytes / listed, SmallestHeaderEstimate) : FirstHeaderEstimate;
    const qint64 flight = qMin(BytesInFlight / perHeader, qMax<qint64>(FirstFlight, 4LL * shown));
    if (asked - listed > flight / 2)
        return;
    while (asked < count && asked - listed < flight) {
        const qint32 n = ++asked;
        ask(pop3::top(n, 1), OnRefusal::keepAsAnswer(), [this, n](const Pop3Reply &reply) { onHeader(n, reply); });
    }
    // The unique ids go out with the last header, so that they cost no round trip of their own.
    if (asked == count && connection.offersUniqueIds() && !uniqueIdsAsked) {
        uniqueIdsAsked = true;
        ++answersAwaited;
        ask(pop3::uidl(), OnRefusal::keepAsAnswer(), [this](const Pop3Reply &reply) {
            --answersAwaited;
            table.takeUniqueIds(reply.ok() ? reply.bytes : QByteArray());
            finishWhenComplete();
        });
    }
}

void ListingJob::onHeader(qint32 n, const Pop3Reply &reply)
{
    // Headers asked for beyond a count that was cut short are not listed.
    if (n > count)
        return;
    listed = n;
    headerBytes += reply.bytes.size();
    // Many servers leave the size out of their answer to TOP; then one LIST gives every size.
    if (!sizesAsked && reply.ok() && !reply.size) {
        sizesAsked = true;
        ++answersAwaited;
        askNext(pop3::list(), OnRefusal::keepAsAnswer(), [this](const Pop3Reply &sizesReply) { onSizes(sizesReply); });
    }
    const MessageHeader header = reply.ok() ? readMessageHeader(reply.bytes) : MessageHeader();
    MessageTable::Suspicion why;
    if (reply.ok())
        why = {serverVerdict(reply.bytes), header.sender.spoofedAddress};
    table.append([&](MessageEntry &entry) {
        readHeader(n, reply, header, entry);
        entry.Bytes = sizes ? sizes->value(n, 0) : reply.size.value_or(0);
        entry.JudgedSpam = why.verdict.judgedSpam;
        entry.FailedCheck = !why.verdict.failedChecks.isEmpty();
        entry.SenderInDisguise = !why.disguise.isEmpty();
    });
    // The details are kept only for the messages they concern.
    if (why.verdict.isAgainst() || !why.disguise.isEmpty())
        table.suspect(n, std::move(why));
    emit progress(n, count);

    refusedInARow = reply.ok() ? 0 : refusedInARow + 1;
    if (reply.ok())
        ++shown;
    if (refusedInARow == RefusalsBeforeGivingUp && asked < count) {
        const qint32 sent = asked - qint32(session().withdraw(this, Pop3Command::Top));
        connection.note(tr("***Quillbox: The server refused %1 headers in a row; it does not hold the %2 messages "
                           "it counted, so the listing stops at %3")
                            .arg(RefusalsBeforeGivingUp).arg(count).arg(sent));
        count = asked = sent;
    }
    askForHeaders();
    finishWhenComplete();
}

void ListingJob::onSizes(const Pop3Reply &reply)
{
    --answersAwaited;
    sizes = pop3::sizesOf(reply);
    // A count beyond what the server lists is no mailbox to list.
    qint32 highest = 0;
    for (auto it = sizes->cbegin(); it != sizes->cend(); ++it)
        highest = qMax(highest, it.key());
    if (reply.ok() && highest < count) {
        connection.note(tr("***Quillbox: The server counts %1 messages but lists %2; only those are read")
                            .arg(count).arg(highest));
        count = qMax(listed, highest);
        asked -= qint32(session().withdraw(this, Pop3Command::Top));
    }
    for (qint32 earlier = 1; earlier <= listed; ++earlier)
        table.edit(earlier).Bytes = sizes->value(earlier, 0);
    if (listed > 0)
        table.sizesChanged(1);
    finishWhenComplete();
}

void ListingJob::finishWhenComplete()
{
    if (counted && listed >= count && answersAwaited == 0)
        finish(Result::Done);
}

// Message n's entry from a reply to "TOP"; a refused header keeps the server's refusal.
void ListingJob::readHeader(qint32 n, const Pop3Reply &reply, const MessageHeader &header, MessageEntry &entry)
{
    if (!reply.ok()) {
        table.keepHeaderRefusal(n, reply.statusLine);
        return;
    }
    entry.setFields(header.from.shown, header.subject.shown, header.date.shown, header.sender.address);
    entry.HasSubject = header.subject.present;
    entry.FieldsCut = header.from.cut || header.subject.cut || header.date.cut;
    // As sent only where that reads differently from the decoded field.
    QStringList asSent;
    const auto addAsSent = [&asSent](QLatin1StringView name, const HeaderField &field) {
        if (field.present && field.raw != field.shown)
            asSent << name + field.raw;
    };
    addAsSent(QLatin1StringView("From:"), header.from);
    addAsSent(QLatin1StringView("Subject:"), header.subject);
    addAsSent(QLatin1StringView("Date:"), header.date);
    if (!asSent.isEmpty())
        table.keepFieldsAsSent(n, asSent);
}
