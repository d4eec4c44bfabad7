#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the mailbox asks the person, and tells them when a message box is the way to say it. A
// question is a request: the answer may come at once or later, and the mailbox goes on when it
// comes. The window answers with its message boxes, a background check never asks anybody, and
// tests answer as their case needs.
class MailboxQuestions
{
public:
    struct Certificate {
        QString server;          // "host:port"
        QStringList problems;    // why the system could not verify it
        QString issuedTo;
        QString issuedBy;
        QString fingerprint;     // SHA-256, colon-separated hex
    };
    using Answer = std::function<void(bool yes)>;

    virtual ~MailboxQuestions() = default;

    // The server's certificate failed verification: trust this exact certificate for this server?
    virtual void trustCertificate(const Certificate &certificate, Answer answer) = 0;
    // The server offers no encryption: send the password in the clear, to this server from now on?
    virtual void sendPasswordUnencrypted(const QString &server, Answer answer) = 0;
    // "QUIT" after a refusal failed as well: give the connection up anyway? The mailbox gives the
    // question's words.
    virtual void closeAnyway(const QString &title, const QString &question, Answer answer) = 0;
    // Something the person must see before going on.
    virtual void tell(const QString &message) = 0;
};
