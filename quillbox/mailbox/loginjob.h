#pragma once

#include "account/modquillbox.h"
#include "mailbox/mailboxjob.h"
#include "text/capabilities.h"

// Logging in: the greeting, what the server offers, TLS when it offers it (RFC 2595), the
// decision about a password in the clear, then the account's name and password, which go out
// together when the server pipelines.
class LoginJob : public MailboxJob
{
    Q_OBJECT
public:
    LoginJob(Connection &connection, const modQuillbox &account, QObject *parent = nullptr);
    void start() override;

signals:
    // The password has gone out: a command sent now follows it in the same write when the
    // server pipelines, and goes out right after its reply otherwise.
    void credentialsSent();

private:
    void onGreeting(const Pop3Reply &greeting);
    void secure(const Capabilities &offered);
    void upgrade();
    void securityDecided(const Capabilities &offered);
    void askForPlainPassword();
    void sendCredentials();

    modQuillbox account;
};
