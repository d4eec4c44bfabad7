#pragma once

#include <QString>

#include <optional>

// Where a remembered password is kept: the system's secret store in the program, an in-memory
// one in the tests.
class SecretStore
{
public:
    enum class Status { Found, Missing, Unavailable };

    struct ReadResult {
        Status status = Status::Missing;
        QString secret;
        QString error;   // why the store could not be used, when Unavailable
    };

    virtual ~SecretStore() = default;

    virtual ReadResult readSecret(const QString &key) = 0;

    // Returns the reason when the secret could not be stored; nothing on success.
    [[nodiscard]] virtual std::optional<QString> writeSecret(const QString &key, const QString &secret) = 0;

    // Returns the reason when the secret could not be removed; nothing on success, and when there
    // was nothing to remove.
    [[nodiscard]] virtual std::optional<QString> deleteSecret(const QString &key) = 0;
};
