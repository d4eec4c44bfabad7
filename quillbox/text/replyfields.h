#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

// Cutting fields out of the server's replies, as the bytes received. Whether a reply was accepted
// is judged once, where it is read (the session); these read what an accepted reply holds.

// The bytes that start `skip` bytes after the first occurrence of `label` (searched from the
// start, ignoring the case of ASCII letters) and run up to, not including, the first `endMarker`
// at or after that start. Empty when the label does not occur or no end marker follows.
QByteArray cutField(QByteArrayView reply, QByteArrayView label, qsizetype skip, QByteArrayView endMarker);

// The message count of the status line that answers "STAT": the text between its first and
// second blank, read as a number. Nothing when no count can be read there: no such text, no
// number, a negative one, or one too large for 32 bits.
std::optional<qint32> messageCount(QByteArrayView statusLine);

// The size a status line announces ("+OK 1234 octets"): the number right after "+OK ", up to the
// next blank or the end of the line. Nothing when it carries no number, or one that is negative or
// too large for 32 bits.
std::optional<qint32> statusLineSize(QByteArrayView statusLine);

// The sizes of a multi-line reply to "LIST", status line to closing line: one "number size" line
// per message.
QHash<qint32, qint32> listSizes(QByteArrayView listReply);

// The "number id" lines of a multi-line reply to "UIDL" (RFC 1939), one per message, each handed
// to `take` in the reply's order, the id as a view into the reply. An id is read whole, everything
// after the number and its blank up to the line end, so that two ids that differ only after a
// blank are never taken for one. Lines without a readable number or without an id are passed over.
void forEachUniqueId(QByteArrayView uidlReply, const std::function<void(qint32 number, QByteArrayView id)> &take);
// The ids that occur more than once among these.
QSet<QByteArray> repeatedAmong(QList<QByteArrayView> ids);

// The unique ids of a multi-line reply to "UIDL", read as forEachUniqueId reads them.
struct UniqueIds {
    QHash<qint32, QByteArray> byNumber;
    QSet<QByteArray> repeated;   // ids the server gave to more than one message

    // Why an id cannot find its message again beyond doubt.
    enum class Doubt {
        None,        // it can: well formed, and no other message has it
        Missing,     // the server gave the message no id
        Malformed,   // not 1 to 70 characters from "!" to "~", as RFC 1939 has them
        Repeated,    // another message has the same id
    };
    Doubt doubtAbout(qint32 number) const;
    bool identifies(qint32 number) const { return doubtAbout(number) == Doubt::None; }
    // The messages by their ids, for the ids that find their message beyond doubt.
    QHash<QByteArray, qint32> numbersById() const;
};
UniqueIds uniqueIds(QByteArrayView uidlReply);
// Whether `id` has the shape RFC 1939 gives unique ids.
bool isWellFormedUniqueId(QByteArrayView id);
