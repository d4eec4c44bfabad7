#pragma once

#include "stores/secretstore.h"
#include "stores/secretstorewait.h"

#include <QHash>
#include <QTimer>

#include <optional>

// A secret store that keeps everything in memory, or is unavailable, as the test chooses. Like
// the system's store it can answer late, through the event loop, or never.
class MemorySecretStore : public SecretStore
{
public:
    bool available = true;
    QHash<QString, QString> secrets;
    // How long each request takes to be answered; nothing: it is never answered.
    std::optional<std::chrono::milliseconds> answerDelay = std::chrono::milliseconds::zero();
    std::chrono::milliseconds answerLimit = SecretStoreWait::defaultLimit;
    int requests = 0;   // reads, writes and deletes asked for

    ReadResult readSecret(const QString &key) override
    {
        if (const QString problem = awaitAnswer(); !problem.isEmpty())
            return {Status::Unavailable, {}, problem};
        const auto it = secrets.constFind(key);
        if (it == secrets.constEnd())
            return {Status::Missing, {}, {}};
        return {Status::Found, *it, {}};
    }

    std::optional<QString> writeSecret(const QString &key, const QString &secret) override
    {
        const QString problem = awaitAnswer();
        if (!problem.isEmpty())
            return problem;
        secrets.insert(key, secret);
        return std::nullopt;
    }

    std::optional<QString> deleteSecret(const QString &key) override
    {
        const QString problem = awaitAnswer();
        if (!problem.isEmpty())
            return problem;
        secrets.remove(key);
        return std::nullopt;
    }

private:
    // Why the request cannot be carried out; empty when it can.
    QString awaitAnswer()
    {
        ++requests;
        if (!available)
            return QStringLiteral("No secret store in this test");
        if (answerDelay == std::chrono::milliseconds::zero())
            return {};
        SecretStoreWait wait(answerLimit);
        if (answerDelay)
            QTimer::singleShot(*answerDelay, wait.receiver(), [&wait] { wait.answered(); });
        return wait.exec() ? QString() : wait.noAnswerReason();
    }
};
