#pragma once

#include <QString>

// Why a conversation ended without doing what it was for: which case it is, and where. This is
// the one way the mailbox reports a failure to whoever tells the person; the words are theirs.
struct Failure {
    enum class Kind {
        None,
        CannotConnect,     // the connection could not be made: refused, no route, a bad address
        HostNotFound,
        NoAnswer,          // the server did not answer in time
        ConnectionLost,    // the server closed or dropped the connection, or sent what is no reply
        Certificate,       // its certificate could not be verified and was not trusted
        LoginRefused,      // the greeting, the account name or the password was refused
        PasswordNotSent,   // the server offers no encryption and the password was not to go in the clear
        Refused,           // the server refused a command that the step needed
        Stopped,           // Disconnect, or the window closing
    };
    Kind kind = Kind::None;
    QString server;        // "host:port"
    QString detail;        // the system's words for a socket failure, or the server's refusal
};
