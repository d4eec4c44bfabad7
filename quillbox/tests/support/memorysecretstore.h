#pragma once

#include "platform/secretstore.h"

#include <QHash>

// A secret store that keeps everything in memory, or is unavailable, as the test chooses.
class MemorySecretStore : public SecretStore
{
public:
    bool available = true;
    QHash<QString, QString> secrets;

    ReadResult readSecret(const QString &key) override
    {
        if (!available)
            return {Status::Unavailable, {}, QStringLiteral("No secret store in this test")};
        const auto it = secrets.constFind(key);
        if (it == secrets.constEnd())
            return {Status::Missing, {}, {}};
        return {Status::Found, *it, {}};
    }

    QString writeSecret(const QString &key, const QString &secret) override
    {
        if (!available)
            return QStringLiteral("No secret store in this test");
        secrets.insert(key, secret);
        return {};
    }
};
