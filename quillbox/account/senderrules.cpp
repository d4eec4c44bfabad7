/*
 * Keeps one account's sender rules as a list in memory, loaded from its section of the settings
 * file when built and written back whole after each change. Each kind is stored under its own key
 * as values joined by line feeds, and the spam choice is stored as "1" or "0". Rules are
 * normalised when read and when added, so two that differ only in spacing or in the form of a
 * domain become one. Decisions check trusted senders first, then blocked senders, then domains.
 */
#include "account/senderrules.h"

#include "account/settingsnames.h"
#include "stores/settingsstore.h"
#include "text/mailaddress.h"

#include <algorithm>

namespace Names = SettingsNames;

namespace {
// One key a kind, its values one a line: addresses and domains hold no line end.
const QString &keyOf(SenderRules::Kind kind)
{
    switch (kind) {
    case SenderRules::Kind::BlockedSender:
        return Names::BlockedSenders;
    case SenderRules::Kind::BlockedDomain:
        return Names::BlockedDomains;
    case SenderRules::Kind::TrustedSender:
        return Names::TrustedSenders;
    }
    // Reached only for a value outside the enumeration.
    return Names::BlockedSenders;
}

constexpr SenderRules::Kind AllKinds[] = {SenderRules::Kind::BlockedSender, SenderRules::Kind::BlockedDomain,
                                          SenderRules::Kind::TrustedSender};

// A rule as it is kept: an address trimmed, a domain in the form domains are compared in.
std::optional<SenderRules::Rule> normalised(const SenderRules::Rule &rule)
{
    const QString value = rule.kind == SenderRules::Kind::BlockedDomain ? comparableDomain(rule.value.trimmed())
                                                                        : rule.value.trimmed();
    // Refused: an empty value, one with a line feed, which would come back as two values once
    // joined and split, and an address without '@'. Domains need no '@'.
    if (value.isEmpty() || value.contains(u'\n') || (rule.kind != SenderRules::Kind::BlockedDomain && !value.contains(u'@')))
        return std::nullopt;
    return SenderRules::Rule{rule.kind, value};
}
}

SenderRules::SenderRules(SettingsStore &store, QString section)
    : store(store)
    , section(std::move(section))
{
    load();
}

void SenderRules::load()
{
    kept.clear();
    for (const Kind kind : AllKinds) {
        const QString values = store.GetSetting(section, keyOf(kind), {});
        // An unset key reads as empty and gives no rules. Values that are refused or repeated are
        // dropped without a word.
        for (const QString &value : values.split(u'\n', Qt::SkipEmptyParts)) {
            if (const auto rule = normalised({kind, value}); rule && !kept.contains(*rule))
                kept << *rule;
        }
    }
    // Anything but exactly "1", a missing key included, reads as off.
    markSpam = store.GetSetting(section, Names::MarkServerSpam, QStringLiteral("0")) == QLatin1StringView("1");
}

SenderRules::Decision SenderRules::decide(QStringView address) const
{
    // An empty address matches no rule, not even a trusted one.
    if (address.isEmpty())
        return Decision::None;
    const auto holds = [&](Kind kind) {
        return std::any_of(kept.cbegin(), kept.cend(), [&](const Rule &rule) {
            return rule.kind == kind
                && (kind == Kind::BlockedDomain ? inDomain(address, rule.value) : sameAddress(address, rule.value));
        });
    };
    if (holds(Kind::TrustedSender))
        return Decision::Trusted;
    if (holds(Kind::BlockedSender))
        return Decision::BlockedSender;
    if (holds(Kind::BlockedDomain))
        return Decision::BlockedDomain;
    return Decision::None;
}

std::optional<QString> SenderRules::add(const Rule &rule)
{
    const auto wanted = normalised(rule);
    // A refused or repeated rule writes nothing and reports no failure.
    if (!wanted || kept.contains(*wanted))
        return std::nullopt;
    kept << *wanted;
    return save();
}

std::optional<QString> SenderRules::remove(const Rule &rule)
{
    // The rule is matched as kept, without normalising, so it should be one that rules() gave.
    if (!kept.removeOne(rule))
        return std::nullopt;
    return save();
}

std::optional<QString> SenderRules::setMarksServerSpam(bool mark)
{
    // No write when the choice is unchanged.
    if (mark == markSpam)
        return std::nullopt;
    markSpam = mark;
    return save();
}

std::optional<QString> SenderRules::save()
{
    for (const Kind kind : AllKinds) {
        QStringList values;
        for (const Rule &rule : std::as_const(kept)) {
            if (rule.kind == kind)
                values << rule.value;
        }
        // A kind with no rules has its key deleted rather than kept empty; loading treats both
        // alike.
        if (values.isEmpty())
            store.DeleteSetting(section, keyOf(kind));
        else
            store.SaveSetting(section, keyOf(kind), values.join(u'\n'));
    }
    store.SaveSetting(section, Names::MarkServerSpam, markSpam ? QStringLiteral("1") : QStringLiteral("0"));
    // The list in memory has changed already, so a failed flush leaves it in force for this run.
    return store.Flush();
}

QString SenderRules::describe(const Rule &rule)
{
    switch (rule.kind) {
    case Kind::BlockedSender:
        return tr("Always mark mail from %1").arg(readableAddress(rule.value));
    case Kind::BlockedDomain:
        // A domain gets an '@' in front so that it can go through readableAddress, and the first
        // character is dropped again: "example.org" goes in as "@example.org".
        return tr("Always mark mail from %1 and its subdomains").arg(readableAddress(QLatin1Char('@') + rule.value).mid(1));
    case Kind::TrustedSender:
        return tr("Never mark mail from %1").arg(readableAddress(rule.value));
    }
    return {};
}
