#pragma once

#include <QString>

#include <optional>

class SettingsStore;

// What the person answered once about a server and should not be asked again: that a certificate
// the system cannot verify is the server's own (its fingerprint), and that the password may go out
// in the clear. Each answer is kept under the server's key ("host:port") and holds only while its
// value stays the same: another certificate is asked about again. Each account keeps its own
// answers, in its place in the settings file (accountsettings.h).
class RememberedAnswers
{
public:
    enum class Question { TrustCertificate, SendPasswordInTheClear };

    explicit RememberedAnswers(SettingsStore &store, const QString &place = {});

    bool holds(Question question, const QString &server, const QString &value) const;
    // Keeps the answer; the reason when it could not be written (it then holds for this run only).
    [[nodiscard]] std::optional<QString> remember(Question question, const QString &server,
                                                  const QString &value);

private:
    QString sectionOf(Question question) const;

    SettingsStore &store;
    QString place;
};
