#pragma once

#include "mailbox/mailboxquestions.h"

#include <QStringList>

// Answers the mailbox's questions as the test chose beforehand, and records every question and
// every message in the order they came.
class RecordingQuestions : public MailboxQuestions
{
public:
    bool trustAnswer = false;
    bool sendUnencryptedAnswer = false;
    bool closeAnywayAnswer = true;

    QStringList asked;   // "trustCertificate host:port", "sendPasswordUnencrypted host:port", "closeAnyway title: question"
    QStringList told;

    bool trustCertificate(const Certificate &certificate) override
    {
        asked << QStringLiteral("trustCertificate ") + certificate.server;
        return trustAnswer;
    }
    bool sendPasswordUnencrypted(const QString &server) override
    {
        asked << QStringLiteral("sendPasswordUnencrypted ") + server;
        return sendUnencryptedAnswer;
    }
    bool closeAnyway(const QString &title, const QString &question) override
    {
        asked << QStringLiteral("closeAnyway ") + title + QStringLiteral(": ") + question;
        return closeAnywayAnswer;
    }
    void tell(const QString &message) override { told << message; }
};
