/*
 * Checks a mailbox in the background for messages not seen before. The constructor installs
 * unattended questions, so any question the log-in would ask is recorded rather than shown. start
 * logs in and sends UIDL as soon as the credentials go out. onIds compares the ids with those seen
 * and announced last time, and falls back to LIST sizes in onSizes when UIDL is refused. announce
 * reads the headers of the first new messages with TOP, and end records the verdict and quits when
 * the session is still open.
 */
#include "mailbox/checkjob.h"

#include "mailbox/loginjob.h"
#include "mailbox/newbysize.h"
#include "session/pop3commands.h"
#include "text/messageheader.h"

#include <algorithm>

namespace {
// Sorts a copy, because QHash keys come in no set order.
QList<qint32> sortedNumbers(QList<qint32> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
}

CheckJob::CheckJob(Connection &connection, const modQuillbox &account, SeenMessages seen, QObject *parent)
    : MailboxJob(connection, parent)
    , account(account)
    , before(std::move(seen))
{
    // From here on, unattended records the question the log-in would have asked, and loggedIn
    // reads it.
    connection.setQuestions(&unattended);
    // The connection's last words say why a check failed when nothing else does.
    connect(&connection, &Connection::logged, this, [this](const QString &piece) {
        if (!piece.trimmed().isEmpty())
            lastLogged = piece.trimmed();
    });
    connect(this, &MailboxJob::finished, this, [this] {
        // Only a failure without a reason of its own borrows the last logged line.
        if (how == Verdict::Failed && explanation.isEmpty())
            explanation = lastLogged;
    });
}

void CheckJob::start()
{
    // Without a stored password, the log-in is not even attempted.
    if (account.PW.isEmpty()) {
        end(Verdict::NeedsAttention,
            tr("The password is not remembered, so the mailbox cannot be checked in the background."),
            Attention::NoPassword);
        return;
    }
    auto *login = new LoginJob(connection, account);
    // UIDL goes out on credentialsSent, before the log-in result, so its answer is already coming
    // when loggedIn sees Done.
    connect(login, &LoginJob::credentialsSent, this, &CheckJob::askForIds);
    runPart(login, [this](Result result) { loggedIn(result); });
}

// Logged in, the ids are on their way already. Otherwise: why not.
void CheckJob::loggedIn(Result result)
{
    // Done needs nothing more here, because the UIDL answer drives the rest.
    if (result == Result::Done)
        return;
    const QString server = unattended.server();
    switch (unattended.asked()) {
    case UnattendedQuestions::Asked::TrustCertificate:
        end(Verdict::NeedsAttention,
            tr("The certificate of %1 cannot be verified, and it has not been accepted as the server's own. "
               "Connect in the window to look at it.").arg(server),
            Attention::Certificate);
        return;
    case UnattendedQuestions::Asked::SendPasswordUnencrypted:
        end(Verdict::NeedsAttention,
            tr("%1 offers no encryption, and sending the password in the clear has not been agreed to. "
               "Connect in the window to decide.").arg(server),
            Attention::PasswordInTheClear);
        return;
    case UnattendedQuestions::Asked::Nothing:
        break;
    }
    // A refusal is judged by its response code below. Any other result is a failure without a
    // reason, which the finished handler fills from the log.
    if (result != Result::Refused) {
        end(Verdict::Failed);
        return;
    }
    // RFC 2449: another session holds the mailbox, or the server has a passing problem.
    const QString refusal = connection.lastRefusal();
    // IN-USE and SYS/TEMP are passing states, so only other refusals ask for the person's
    // attention.
    if (refusal.contains(QLatin1StringView("[IN-USE]")))
        end(Verdict::InUse, refusal);
    else if (refusal.contains(QLatin1StringView("[SYS/TEMP]")))
        end(Verdict::Failed, refusal);
    else
        end(Verdict::NeedsAttention, tr("The server refused the log-in: %1").arg(refusal), Attention::LoginRefused);
}

// Right behind the password, so that it costs no round trip of its own.
void CheckJob::askForIds()
{
    // Keeps a repeated credentialsSent from sending a second UIDL.
    if (idsAsked)
        return;
    idsAsked = true;
    ask(pop3::uidl(), OnRefusal::keepAsAnswer(), [this](const Pop3Reply &reply) { onIds(reply); });
}

void CheckJob::onIds(const Pop3Reply &reply)
{
    if (!reply.ok()) {
        // A refused UIDL falls back to comparing message sizes through LIST.
        ask(pop3::list(), OnRefusal::keepAsAnswer(), [this](const Pop3Reply &sizes) { onSizes(sizes); });
        return;
    }
    // A cut list is incomplete, so the check fails rather than judge from part of it. The cap is
    // shown in whole megabytes.
    if (reply.cut) {
        end(Verdict::Failed, tr("The server's list of message ids is longer than Quillbox reads (%1 MB).")
                                 .arg(Pop3Session::MultilineCap / (1024 * 1024)));
        return;
    }
    const UniqueIds ids = pop3::uniqueIdsOf(reply);
    // first is true when the last check kept no ids, so this check only records and announces
    // nothing.
    first = before.kind != SeenMessages::Kind::UniqueIds;
    const QSet<QByteArray> seen(before.seen.cbegin(), before.seen.cend());
    // Every message announced stays in the list while it is on the server: thousands, in time.
    const QSet<QByteArray> announced(before.announced.cbegin(), before.announced.cend());
    now.kind = SeenMessages::Kind::UniqueIds;
    QList<qint32> fresh;
    QList<QByteArray> freshIds;
    // A message whose id cannot find it for certain is passed over: it could not be told apart.
    for (qint32 number : sortedNumbers(ids.byNumber.keys())) {
        if (!ids.identifies(number))
            continue;
        const QByteArray &id = ids.byNumber[number];
        now.seen << id;
        // An id announced before is carried forward, so it is not announced again, and it drops
        // out once it is off the server.
        if (announced.contains(id))
            now.announced << id;
        else if (!first && !seen.contains(id)) {
            fresh << number;
            freshIds << id;
            now.announced << id;
        }
    }
    announce(fresh, freshIds);
}

void CheckJob::onSizes(const Pop3Reply &reply)
{
    // A refused or cut LIST leaves nothing reliable to compare, so the check fails.
    if (!reply.ok() || reply.cut) {
        end(Verdict::Failed,
            tr("The server lists neither the unique ids nor the sizes of its messages: %1").arg(reply.statusLine));
        return;
    }
    const QHash<qint32, qint32> sizes = pop3::sizesOf(reply);
    const QList<qint32> numbers = sortedNumbers(sizes.keys());
    QList<qint32> sizesNow;
    for (qint32 number : numbers)
        sizesNow << sizes[number];
    QList<qint32> sizesBefore;
    for (const QByteArray &size : std::as_const(before.seen))
        sizesBefore << size.toInt();
    // Values kept by a UIDL check are not sizes, so switching to sizes starts afresh and never
    // compares them.
    first = before.kind != SeenMessages::Kind::Sizes;
    now.kind = SeenMessages::Kind::Sizes;
    for (qint32 size : sizesNow)
        now.seen << QByteArray::number(size);
    // On a first check every message is known, so none is announced. Otherwise, with sizes 10, 20
    // before and 10, 20, 30 now, a count of 2 from messagesKnownBySize announces message 3.
    const qsizetype known = first ? numbers.size() : messagesKnownBySize(sizesBefore, sizesNow);
    announce(numbers.mid(known), {});
}

void CheckJob::announce(const QList<qint32> &numbers, const QList<QByteArray> &ids)
{
    // ids may be shorter than numbers, or empty in the size mode; value(i) then gives an empty id.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        found << NewMessage{numbers[i], ids.value(i), false, {}, {}};
    // Headers are read only for the first HeadersRead new messages, and the rest are announced
    // without sender or subject. All TOP commands go out at once and are counted back down.
    for (qsizetype i = 0; i < qMin<qsizetype>(found.size(), HeadersRead); ++i) {
        ++headersAwaited;
        // TOP with 0 lines asks for the header alone.
        ask(pop3::top(found[i].number, 0), OnRefusal::keepAsAnswer(),
            [this, i](const Pop3Reply &reply) { onHeader(i, reply); });
    }
    // With no new messages, the check is over at once.
    if (headersAwaited == 0)
        end(Verdict::Checked);
}

void CheckJob::onHeader(qsizetype index, const Pop3Reply &reply)
{
    // A refused TOP leaves headerRead false, but it still counts down.
    if (reply.ok()) {
        const MessageHeader header = readMessageHeader(reply.bytes);
        NewMessage &message = found[index];
        message.headerRead = true;
        const Sender &sender = header.sender;
        // The sender shown is the name, else the address, else the From header as shown.
        message.sender = (!sender.name.isEmpty() ? sender.name : !sender.address.isEmpty() ? sender.address
                                                                                            : header.from.shown)
                             .trimmed();
        message.subject = header.subject.shown.trimmed();
    }
    if (--headersAwaited == 0)
        end(Verdict::Checked);
}

// Over: "QUIT" first when the connection is still open.
void CheckJob::end(Verdict verdict, const QString &reason, Attention attention)
{
    how = verdict;
    explanation = reason;
    why = attention;
    // Every verdict except Checked finishes as Failed, including InUse and NeedsAttention; how
    // keeps the finer verdict.
    const Result result = verdict == Verdict::Checked ? Result::Done : Result::Failed;
    // QUIT is sent only when both the mailbox and the session still see a connection; otherwise
    // the job finishes directly.
    if (connection.state() != MailboxState::Disconnected && session().isConnected())
        endConnectionAndFinish(result);
    else
        finish(result);
}
