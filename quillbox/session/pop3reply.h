#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The commands Quillbox sends (RFC 1939, RFC 2449, RFC 2595), and the greeting that answers the
// connection itself.
enum class Pop3Command { Greeting, Capa, Stls, User, Pass, Stat, Top, List, Uidl, Retr, Dele, Rset, Quit };

// One reply of the server, as the session hands it to its caller. Its status line is judged once,
// when the session reads it: "+OK" or "-ERR" followed by a blank or the line end (RFC 1939).
struct Pop3Reply {
    enum class Outcome {
        Ok,        // "+OK"
        Refused,   // "-ERR", or a status line that is neither
        Broken,    // no reply: the connection failed, closed, ran out of time or was stopped
    };

    Outcome outcome = Outcome::Broken;
    Pop3Command command = Pop3Command::Greeting;
    QString commandLine;            // as sent, without its line end; empty for the greeting
    QString statusLine;             // the first line, without its line end
    std::optional<qint32> size;     // the size an accepted status line announces ("+OK 1234 octets")
    QByteArray bytes;               // a multi-line reply as received: status line to the closing "." line
    QString text;                   // the same, decoded as UTF-8, for a reply asked for as text
    bool textExact = true;          // every byte of it was UTF-8, so `text` gives the bytes back
    bool cut = false;               // longer than the session keeps: only its beginning is in `bytes`
    QString reason;                 // why there is no reply, when Broken, as the status log says it

    bool ok() const { return outcome == Outcome::Ok; }
    bool broken() const { return outcome == Outcome::Broken; }
};
