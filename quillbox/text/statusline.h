#pragma once

#include <QByteArrayView>

// What the first line of a server's reply says. RFC 1939: "+OK" or "-ERR", in capitals, followed
// by a blank or the end of the line; anything else ("+OKAY", "+ok", "-ER") is neither.
enum class StatusKind { Ok, Error, Neither };

// `line` is the status line without its line end.
StatusKind statusKind(QByteArrayView line);
