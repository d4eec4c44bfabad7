#pragma once

#include "mailbox/mailboxquestions.h"

// The person's side of a check that runs in the background, with nobody to ask: every question
// is answered No at once, so that nothing is trusted and no password goes out in the clear, and
// the question is kept, for the check to say why it stopped. A connection whose QUIT failed is
// given up, as the person would have no other choice.
class UnattendedQuestions : public MailboxQuestions
{
public:
    enum class Asked { Nothing, TrustCertificate, SendPasswordUnencrypted };

    Asked asked() const { return question; }
    QString server() const { return askedAbout; }   // "host:port" the question was about

    void trustCertificate(const Certificate &certificate, Answer answer) override
    {
        keep(Asked::TrustCertificate, certificate.server);
        answer(false);
    }
    void sendPasswordUnencrypted(const QString &server, Answer answer) override
    {
        keep(Asked::SendPasswordUnencrypted, server);
        answer(false);
    }
    void closeAnyway(const QString &, const QString &, Answer answer) override { answer(true); }
    // Only a Yes to a question is ever followed by something to tell.
    void tell(const QString &) override {}

private:
    void keep(Asked asked, const QString &server)
    {
        question = asked;
        askedAbout = server;
    }

    Asked question = Asked::Nothing;
    QString askedAbout;
};
