#pragma once

#include "platform/secretstore.h"

// The system's secret store through QtKeychain: Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS. Never falls back to a plain file.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service);

    ReadResult readSecret(const QString &key) override;
    [[nodiscard]] QString writeSecret(const QString &key, const QString &secret) override;

private:
    QString service;
};
