#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class SettingsStore;

// What the person decided about senders, for one account: addresses and domains whose mail is
// marked for deletion as soon as it is listed, and addresses whose mail never is, by a rule or by
// "mark what the server judged spam". A domain rule holds for the domain and its subdomains.
// Addresses are compared the way mail is delivered (mailaddress.h). Kept in the settings file,
// in a section of the account's own.
class SenderRules
{
    Q_DECLARE_TR_FUNCTIONS(SenderRules)
public:
    enum class Kind { BlockedSender, BlockedDomain, TrustedSender };
    struct Rule {
        Kind kind = Kind::BlockedSender;
        QString value;   // an address, or a domain for BlockedDomain
        friend bool operator==(const Rule &, const Rule &) = default;
    };
    // What the rules say about mail from an address; a trusted sender is never marked.
    enum class Decision { None, Trusted, BlockedSender, BlockedDomain };

    SenderRules(SettingsStore &store, QString section);

    QList<Rule> rules() const { return kept; }
    Decision decide(QStringView address) const;
    // Whether mail the server judged spam is marked as soon as it is listed.
    bool marksServerSpam() const { return markSpam; }

    // Each returns the reason when the settings file could not be written; the change holds for
    // this run all the same. A rule already there, or one with nothing to hold to, changes nothing.
    [[nodiscard]] std::optional<QString> add(const Rule &rule);
    [[nodiscard]] std::optional<QString> remove(const Rule &rule);
    [[nodiscard]] std::optional<QString> setMarksServerSpam(bool mark);

    // The words for a rule, for the editor: "Always mark: ann@example.org".
    static QString describe(const Rule &rule);

private:
    void load();
    std::optional<QString> save();

    SettingsStore &store;
    QString section;
    QList<Rule> kept;
    bool markSpam = false;
};
