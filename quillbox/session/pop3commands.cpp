/*
 * Builds each POP3 command as a Command value: its kind, the line sent and, where it differs from
 * the default, the reply shape, expected size and logging. It also reads accepted replies through
 * the text parsers, giving an empty or absent result for any reply that is not "+OK".
 */
#include "session/pop3commands.h"

#include "text/replyfields.h"

namespace pop3 {

using Shape = Pop3Session::Shape;

Command capa()
{
    // -1 gives no expected size; SuccessOnly keeps a refusal out of the status log, since a failed
    // multi-line reply is logged only under Logging::Always.
    return {Pop3Command::Capa, QStringLiteral("CAPA"), Shape::Multiline, -1, Pop3Session::Logging::SuccessOnly};
}

Command stls()
{
    return {Pop3Command::Stls, QStringLiteral("STLS")};
}

Command user(const QString &account)
{
    return {Pop3Command::User, QStringLiteral("USER ") + account};
}

Command pass(const QString &password)
{
    return {Pop3Command::Pass, QStringLiteral("PASS ") + password};
}

Command stat()
{
    return {Pop3Command::Stat, QStringLiteral("STAT")};
}

Command top(qint32 message, int bodyLines)
{
    return {Pop3Command::Top, QStringLiteral("TOP %1 %2").arg(message).arg(bodyLines), Shape::Multiline};
}

Command list()
{
    return {Pop3Command::List, QStringLiteral("LIST"), Shape::Multiline};
}

Command uidl()
{
    return {Pop3Command::Uidl, QStringLiteral("UIDL"), Shape::Multiline};
}

Command dele(qint32 message)
{
    return {Pop3Command::Dele, QStringLiteral("DELE %1").arg(message)};
}

Command rset()
{
    return {Pop3Command::Rset, QStringLiteral("RSET")};
}

Command retr(qint32 message, qint64 expectedSize, Body body)
{
    // Text has the session decode UTF-8 as the body arrives, while Bytes keeps the raw bytes;
    // expectedSize sets the body's limit only when the "+OK" line announces no size.
    return {Pop3Command::Retr, QStringLiteral("RETR %1").arg(message),
            body == Body::AsText ? Shape::Text : Shape::Bytes, expectedSize};
}

Capabilities capabilitiesOf(const Pop3Reply &capaReply)
{
    return capaReply.ok() ? parseCapabilities(capaReply.bytes) : Capabilities{};
}

std::optional<qint32> countOf(const Pop3Reply &statReply)
{
    return statReply.ok() ? messageCount(statReply.statusLine.toUtf8()) : std::nullopt;
}

QHash<qint32, qint32> sizesOf(const Pop3Reply &listReply)
{
    return listReply.ok() ? listSizes(listReply.bytes) : QHash<qint32, qint32>{};
}

UniqueIds uniqueIdsOf(const Pop3Reply &uidlReply)
{
    return uidlReply.ok() ? uniqueIds(uidlReply.bytes) : UniqueIds{};
}

} // namespace pop3
