#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The message as the server holds it, from its reply to "RETR n" as received. The reply is the
// status line, the message's lines with a "." put in front of every line that begins with one,
// and a closing line of a single "."; what comes back has none of the three. Line ends stay as
// they came: CR LF from a server that keeps to the protocol, LF alone where a server sent that.
//
// A reply cut short gives as much of the message as arrived, its last line as far as it came;
// a lone "." (or "." CR) at the very end could be the start of the closing line or of a line with
// an added dot, and adds nothing to the message either way. Whatever follows the closing line is
// no part of the message. A reply that does not begin with a complete "+OK" status line (an
// error, or nothing yet) holds no message: the result is empty.
QByteArray storedMessage(QByteArrayView retrReply);
