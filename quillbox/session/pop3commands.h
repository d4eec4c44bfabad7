#pragma once

#include "session/pop3session.h"
#include "text/capabilities.h"
#include "text/replyfields.h"

#include <QHash>

#include <optional>

// The POP3 commands, one function each: the command line and the shape of its reply, for a job to
// send (RFC 1939, RFC 2449, RFC 2595); and what a reply means, read once. QUIT is the session's
// own, since it ends the conversation. A new command goes here.
namespace pop3 {

using Command = Pop3Session::Command;

// Servers that know no CAPA refuse it; that is no failure worth a line in the log.
Command capa();
Command stls();
Command user(const QString &account);
Command pass(const QString &password);
Command stat();                                // how many messages there are
Command top(qint32 message, int bodyLines);    // the header and that many lines of the body
Command list();                                // every message's size
Command uidl();                                // every message's unique id
Command dele(qint32 message);                  // marks the message for deletion at QUIT
Command rset();
// The whole message, decoded as it arrives (or kept as bytes, for a message that is not all
// UTF-8); `expectedSize` bounds it when the status line gives none.
enum class Body { AsText, AsBytes };
Command retr(qint32 message, qint64 expectedSize, Body body = Body::AsText);

// What the server offers, from a reply to capa(): nothing for a refusal.
Capabilities capabilitiesOf(const Pop3Reply &capaReply);
// The count an accepted reply to stat() gives; nothing when it holds none that can be read.
std::optional<qint32> countOf(const Pop3Reply &statReply);
// A reply to list() or uidl(), read: empty for a refusal.
QHash<qint32, qint32> sizesOf(const Pop3Reply &listReply);
UniqueIds uniqueIdsOf(const Pop3Reply &uidlReply);

} // namespace pop3
