#pragma once

#include "mailbox/mailboxquestions.h"

#include <QStringList>

// Answers the mailbox's questions as the test chose beforehand, at once, and records every
// question and every message in the order they came.
class RecordingQuestions : public MailboxQuestions
{
public:
    bool trustAnswer = false;
    bool sendUnencryptedAnswer = false;
    bool closeAnywayAnswer = true;

    QStringList asked;   // "trustCertificate host:port", "sendPasswordUnencrypted host:port", "closeAnyway title: question"
    QStringList told;

    void trustCertificate(const Certificate &certificate, Answer answer) override
    {
        asked << QStringLiteral("trustCertificate ") + certificate.server;
        answer(trustAnswer);
    }
    void sendPasswordUnencrypted(const QString &server, Answer answer) override
    {
        asked << QStringLiteral("sendPasswordUnencrypted ") + server;
        answer(sendUnencryptedAnswer);
    }
    void closeAnyway(const QString &title, const QString &question, Answer answer) override
    {
        asked << QStringLiteral("closeAnyway ") + title + QStringLiteral(": ") + question;
        answer(closeAnywayAnswer);
    }
    void tell(const QString &message) override { told << message; }
};
