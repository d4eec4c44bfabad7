#pragma once

#include <QByteArray>
#include <QString>

// One reply of the server, as the session hands it to its caller.
struct Pop3Reply {
    enum class Outcome {
        Ok,        // "+OK"
        Refused,   // "-ERR", or a status line that is neither
        Broken,    // no reply: the connection failed, closed, ran out of time or was stopped
    };

    Outcome outcome = Outcome::Broken;
    QString command;      // the command it answers, without its line end; empty for the greeting
    QString statusLine;   // the first line, without its line end
    QByteArray bytes;     // a multi-line reply as received: status line to the closing "." line
    QString text;         // the same, decoded as UTF-8, for a reply asked for as text
    bool cut = false;     // longer than the session keeps: only its beginning is in `bytes`

    bool ok() const { return outcome == Outcome::Ok; }
    bool broken() const { return outcome == Outcome::Broken; }
};
