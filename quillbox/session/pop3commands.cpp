#include "session/pop3commands.h"

#include "session/pop3session.h"
#include "text/replyfields.h"

namespace pop3 {

using Shape = Pop3Session::Shape;

std::optional<Capabilities> capa(Pop3Session &session)
{
    // Servers that know no CAPA refuse it; that is no failure worth a line in the log.
    const Pop3Reply reply = session.exchange(Pop3Command::Capa, QStringLiteral("CAPA"), Shape::Multiline, -1,
                                             Pop3Session::Logging::SuccessOnly);
    if (reply.broken())
        return std::nullopt;
    return reply.ok() ? parseCapabilities(reply.bytes) : Capabilities{};
}

Pop3Reply stls(Pop3Session &session)
{
    return session.exchange(Pop3Command::Stls, QStringLiteral("STLS"), Shape::Status);
}

Pop3Reply user(Pop3Session &session, const QString &account)
{
    return session.exchange(Pop3Command::User, QStringLiteral("USER ") + account, Shape::Status);
}

Pop3Reply pass(Pop3Session &session, const QString &password)
{
    return session.exchange(Pop3Command::Pass, QStringLiteral("PASS ") + password, Shape::Status);
}

void stat(Pop3Session &session)
{
    session.send(Pop3Command::Stat, QStringLiteral("STAT"), Shape::Status);
}

void top(Pop3Session &session, qint32 message)
{
    session.send(Pop3Command::Top, QStringLiteral("TOP %1 1").arg(message), Shape::Multiline);
}

void list(Pop3Session &session)
{
    session.send(Pop3Command::List, QStringLiteral("LIST"), Shape::Multiline);
}

void uidl(Pop3Session &session)
{
    session.send(Pop3Command::Uidl, QStringLiteral("UIDL"), Shape::Multiline);
}

std::optional<qint32> countOf(const Pop3Reply &statReply)
{
    return statReply.ok() ? messageCount(statReply.statusLine.toUtf8()) : std::nullopt;
}

QHash<qint32, qint32> sizesOf(const Pop3Reply &listReply)
{
    return listReply.ok() ? listSizes(listReply.bytes) : QHash<qint32, qint32>{};
}

QHash<qint32, QByteArray> uniqueIdsOf(const Pop3Reply &uidlReply)
{
    return uidlReply.ok() ? uniqueIds(uidlReply.bytes) : QHash<qint32, QByteArray>{};
}

Pop3Reply retr(Pop3Session &session, qint32 message, qint64 expectedSize, Body body)
{
    return session.exchange(Pop3Command::Retr, QStringLiteral("RETR %1").arg(message),
                            body == Body::AsText ? Shape::Text : Shape::Bytes, expectedSize);
}

void dele(Pop3Session &session, qint32 message)
{
    session.send(Pop3Command::Dele, QStringLiteral("DELE %1").arg(message), Shape::Status);
}

Pop3Reply rset(Pop3Session &session)
{
    return session.exchange(Pop3Command::Rset, QStringLiteral("RSET"), Shape::Status);
}

} // namespace pop3
