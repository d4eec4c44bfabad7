#pragma once

#include <QString>
#include <QStringList>

// What the mailbox asks the person, and tells them when a message box is the way to say it. The
// window answers with its message boxes; tests answer as their case needs.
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

    virtual ~MailboxQuestions() = default;

    // The server's certificate failed verification: trust this exact certificate for this server?
    virtual bool trustCertificate(const Certificate &certificate) = 0;
    // The server offers no encryption: send the password in the clear, to this server from now on?
    virtual bool sendPasswordUnencrypted(const QString &server) = 0;
    // "QUIT" after a refusal failed as well: give the connection up anyway? The mailbox gives the
    // question's words.
    virtual bool closeAnyway(const QString &title, const QString &question) = 0;
    // Something the person must see before going on.
    virtual void tell(const QString &message) = 0;
};
