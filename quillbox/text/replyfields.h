#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// Cutting fields out of the server's replies. Every function takes the reply exactly as received.

// The text that starts `skip` characters after the first occurrence of `label` (searched from the
// start, ignoring the case of ASCII letters) and runs up to, not including, the first `endMarker` at or after that
// start. Empty when the label does not occur or no end marker follows.
QString cutField(QStringView reply, QStringView label, qsizetype skip, QStringView endMarker);

// The message count of a reply to "STAT": the text between its first and second blank, read as a
// number. A count that is negative, unreadable or too large for 32 bits counts as no messages.
qint32 messageCount(QStringView statReply);

// The size in the status line of a reply ("+OK 1234 octets"): the number right after "+OK " (its
// letters in either case), up to the next blank or the end of the line. Nothing when the status line carries
// no number, or one that is negative or too large for 32 bits.
std::optional<qint32> statusLineSize(QStringView reply);

// The sizes of a multi-line reply to "LIST": one "number size" line per message.
QHash<qint32, qint32> listSizes(QStringView listReply);
