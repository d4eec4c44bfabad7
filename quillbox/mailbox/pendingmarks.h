#pragma once

#include "text/replyfields.h"

#include <QByteArray>
#include <QList>

// The deletions the server has taken ("DELE" answered "+OK") and not yet carried out. A server
// carries them out only when it takes the QUIT that ends their connection; when the connection ends
// any other way, they are left here to be carried out on a new connection. This is the one record
// of them: the connection's end is its one way in.
class PendingMarks
{
public:
    // A mark the server took, with the unique id its message had on that connection, and whether
    // that id finds the message again beyond doubt.
    struct Mark {
        qint32 message = 0;
        QByteArray uniqueId;
        UniqueIds::Doubt doubt = UniqueIds::Doubt::Missing;
    };

    void taken(const Mark &mark) { open.append(mark); }
    // "RSET" taken, or the marks given up: the server forgets them all.
    void forgetAll() { open.clear(); }
    // The connection they were made on has ended; with the QUIT taken they are carried out.
    void connectionEnded(bool farewellTaken);

    bool awaitCarryingOut() const { return !left.isEmpty(); }
    // The marks left by connections that ended without QUIT, in the order they were made.
    QList<Mark> takeLeft();

private:
    QList<Mark> open;   // on the current connection
    QList<Mark> left;   // on connections that ended without QUIT
};
