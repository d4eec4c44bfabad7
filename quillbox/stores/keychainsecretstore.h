#pragma once

#include "stores/secretstore.h"
#include "stores/secretstorewait.h"

// The system's secret store through QtKeychain: Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS. Never falls back to a plain file.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service,
                                 std::chrono::milliseconds answerLimit = SecretStoreWait::defaultLimit);

    ReadResult readSecret(const QString &key) override;
    [[nodiscard]] std::optional<QString> writeSecret(const QString &key, const QString &secret) override;
    [[nodiscard]] std::optional<QString> deleteSecret(const QString &key) override;

private:
    QString service;
    std::chrono::milliseconds answerLimit;
};
