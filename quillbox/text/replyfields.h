#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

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

// The unique ids of a multi-line reply to "UIDL" (RFC 1939): one "number id" line per message,
// the id 1 to 70 printable ASCII characters. Lines that are not of that shape are passed over.
QHash<qint32, QByteArray> uniqueIds(QByteArrayView uidlReply);
