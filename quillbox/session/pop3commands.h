#pragma once

#include "session/pop3reply.h"
#include "text/capabilities.h"

#include <QHash>

#include <optional>

class Pop3Session;

// The POP3 commands, one function each: the command line it sends, the shape of its reply, and
// what the reply means, read once. A command that waits for its reply returns it. The ones that
// may go out several at a time (STAT, TOP, LIST, UIDL, DELE) are asked for here and their replies
// read, when their turn comes, from Pop3Session::next(). QUIT is the session's own, since it ends
// the conversation. A new command goes here.
namespace pop3 {

// What the server offers ("CAPA", RFC 2449): none when it does not know the command, nothing
// when the connection broke.
std::optional<Capabilities> capa(Pop3Session &session);
Pop3Reply stls(Pop3Session &session);                               // RFC 2595
Pop3Reply user(Pop3Session &session, const QString &account);
Pop3Reply pass(Pop3Session &session, const QString &password);

// Asked ahead of their replies.
void stat(Pop3Session &session);                  // how many messages there are
void top(Pop3Session &session, qint32 message);   // the header and one line of the body
void list(Pop3Session &session);                  // every message's size
void uidl(Pop3Session &session);                  // every message's unique id
void dele(Pop3Session &session, qint32 message);  // marks the message for deletion at QUIT
// The count an accepted reply to stat() gives; nothing when it holds none that can be read.
std::optional<qint32> countOf(const Pop3Reply &statReply);
// A reply to list() or uidl(), read: empty for a refusal.
QHash<qint32, qint32> sizesOf(const Pop3Reply &listReply);
QHash<qint32, QByteArray> uniqueIdsOf(const Pop3Reply &uidlReply);

// The whole message, decoded as it arrives (or kept as bytes, for a message that is not all
// UTF-8); `expectedSize` bounds it when the status line gives none.
enum class Body { AsText, AsBytes };
Pop3Reply retr(Pop3Session &session, qint32 message, qint64 expectedSize, Body body = Body::AsText);
Pop3Reply rset(Pop3Session &session);

} // namespace pop3
