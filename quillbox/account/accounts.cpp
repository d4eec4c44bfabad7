/*
 * Maps each account key to a place in the settings store and keeps the accounts' settings, files
 * and cached AccountSettings in step. The first account lives in top-level sections and every
 * other account under an "AccountN/" prefix; the keys come from scanning the store's section
 * names. AccountSettings objects are made on first use per key and cached, so their per-run state
 * lasts across loads. Removing or moving an account drops its cache entries, so the next use
 * rebuilds them against the new place. Removing the first account copies the lowest-numbered
 * account's settings up to the top level and renames its seen-ids file.
 */
#include "account/accounts.h"

#include "account/accountsettings.h"
#include "account/settingsnames.h"
#include "stores/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
namespace Names = SettingsNames;

// The sections the first account is kept in, as older versions kept it.
const QStringList FirstAccountSections{Names::User, Names::Server, Names::Watch, Names::TrustedCertificates,
                                       Names::PlainPasswordConsent, Names::Rules};

QString keyOf(int number)
{
    return Names::AccountPrefix + QString::number(number);
}
}

Accounts::Accounts(SettingsStore &store, SecretStore &secrets)
    : store(store)
    , secrets(secrets)
{
}

Accounts::~Accounts() = default;

QString Accounts::placeOf(const QString &key)
{
    // An empty place makes the first account's sections the top-level ones ("User"); other keys
    // give "Account2/User" and so on.
    return key == Names::FirstAccount ? QString() : key + u'/';
}

// The numbers of the accounts kept in sections of their own, lowest first.
QList<int> Accounts::otherNumbers() const
{
    // No leading zero and at most nine digits, so toInt cannot overflow. Sections "Account2",
    // "Account10", "Account02" and "Account1" give [2, 10]: 02 does not match and 1 is below 2.
    static const QRegularExpression section(QStringLiteral("^%1([1-9][0-9]{0,8})$").arg(Names::AccountPrefix));
    QList<int> numbers;
    for (const QString &name : store.Sections()) {
        const QRegularExpressionMatch match = section.match(name);
        if (match.hasMatch() && match.captured(1).toInt() >= 2)
            numbers << match.captured(1).toInt();
    }
    // Sorted as numbers, so Account10 comes after Account2.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QStringList Accounts::keys() const
{
    QStringList keys{Names::FirstAccount};
    for (int number : otherNumbers())
        keys << keyOf(number);
    return keys;
}

AccountSettings &Accounts::settingsOf(const QString &key)
{
    // operator[] inserts an empty pointer for an unseen key, which is then filled once and reused.
    std::unique_ptr<AccountSettings> &kept = settings[key];
    if (!kept)
        kept = std::make_unique<AccountSettings>(store, secrets, placeOf(key));
    return *kept;
}

Account Accounts::load(const QString &key, const QString &typedPassword, Notices &notices)
{
    const QString place = placeOf(key);
    Account account;
    account.key = key;
    account.login = settingsOf(key).load(typedPassword, notices);
    account.name = store.GetSetting(place + Names::User, Names::AccountName, QString());
    // Only the exact text "1" means watched; a missing or other value does not.
    account.watched = store.GetSetting(place + Names::Watch, Names::Watched, QString()) == QLatin1StringView("1");
    bool readable = false;
    const int minutes = store.GetSetting(place + Names::Watch, Names::Minutes, QString()).toInt(&readable);
    // A missing or unreadable value falls back to the default; a readable one is clamped, e.g. 0
    // becomes 1 and 5000 becomes 1440.
    account.minutes = readable ? std::clamp(minutes, Account::FewestMinutes, Account::MostMinutes)
                               : Account::DefaultMinutes;
    return account;
}

// What is left at its default is not written, so that settings without watching stay as older
// versions wrote them.
bool Accounts::save(const Account &account, Notices &notices)
{
    const QString place = placeOf(account.key);
    const auto saveOrDrop = [this](const QString &section, const QString &key, const QString &value, bool isDefault) {
        if (isDefault)
            store.DeleteSetting(section, key);
        else
            store.SaveSetting(section, key, value);
    };
    const QString name = account.name.trimmed();
    // Clamped before comparing with the default, so 0 is written as "1".
    const int minutes = std::clamp(account.minutes, Account::FewestMinutes, Account::MostMinutes);
    saveOrDrop(place + Names::User, Names::AccountName, name, name.isEmpty());
    saveOrDrop(place + Names::Watch, Names::Watched, QStringLiteral("1"), !account.watched);
    saveOrDrop(place + Names::Watch, Names::Minutes, QString::number(minutes), minutes == Account::DefaultMinutes);
    // The login's save flushes the file, so the writes above are written with it.
    return settingsOf(account.key).save(account.login, notices);
}

QString Accounts::add(Notices &notices)
{
    const QList<int> numbers = otherNumbers();
    Account account;
    // One past the highest number, so gaps are not reused: with Account2 and Account5 the new key
    // is Account6.
    account.key = keyOf(numbers.isEmpty() ? 2 : numbers.last() + 1);
    save(account, notices);
    return account.key;
}

bool Accounts::remove(const QString &key, Notices &notices)
{
    // An unknown key counts as already removed, and nothing is written.
    if (!contains(key))
        return true;
    // Done before clearPlace, while the settings still name the password's slot.
    forgetPassword(key, notices);
    clearPlace(key);
    // The first account's seen file must be gone before the next account's file can be renamed
    // onto its name.
    QFile::remove(seenIdsPath(key));
    // The cached settings would still point at the cleared place.
    settings.erase(key);
    if (key == Names::FirstAccount) {
        if (const QList<int> numbers = otherNumbers(); !numbers.isEmpty())
            moveIntoFirstPlace(keyOf(numbers.first()));
    }
    // One flush writes both the deletions and any moved settings.
    return AccountSettings::flush(store, notices);
}

// Unless another account remembers its password in the same slot (the same account on the same
// server).
void Accounts::forgetPassword(const QString &key, Notices &notices)
{
    const std::optional<QString> slot = settingsOf(key).savedPasswordSlot();
    if (!slot)
        return;
    // Also builds and caches AccountSettings for the other accounts.
    for (const QString &other : keys()) {
        if (other != key && settingsOf(other).savedPasswordSlot() == slot)
            return;
    }
    settingsOf(key).forgetRememberedPassword(notices);
}

void Accounts::clearPlace(const QString &key)
{
    if (key != Names::FirstAccount) {
        store.DeleteSection(key);
        return;
    }
    // Only these listed top-level sections are deleted; any other top-level section stays.
    for (const QString &section : FirstAccountSections)
        store.DeleteSection(section);
}

void Accounts::moveIntoFirstPlace(const QString &key)
{
    // Paths such as "User/ID" are split at the first slash into section "User" and key "ID" at the
    // top level.
    for (const QString &path : store.Keys(key)) {
        const QString value = store.GetSetting(key, path, QString());
        store.SaveSetting(path.section(u'/', 0, 0), path.section(u'/', 1), value);
    }
    store.DeleteSection(key);
    QFile::rename(seenIdsPath(key), seenIdsPath(Names::FirstAccount));
    settings.erase(key);
    // Both entries go: the moved key no longer exists, and the first account's settings must be
    // rebuilt to read the moved values.
    settings.erase(Names::FirstAccount);
}

QString Accounts::displayName(const QString &key) const
{
    const QString place = placeOf(key);
    Account account;
    // Built from stored text alone, with no AccountSettings and no secret read.
    account.login.ID = store.GetSetting(place + Names::User, Names::Id, QString());
    account.login.Server = store.GetSetting(place + Names::Server, Names::Address, QString());
    account.name = store.GetSetting(place + Names::User, Names::AccountName, QString());
    return account.displayName();
}

bool Accounts::isWatched(const QString &key) const
{
    return store.GetSetting(placeOf(key) + Names::Watch, Names::Watched, QString()) == QLatin1StringView("1");
}

RememberedAnswers Accounts::answers(const QString &key) const
{
    return RememberedAnswers(store, placeOf(key));
}

QString Accounts::seenIdsPath(const QString &key) const
{
    // In the settings file's directory, named after the key: "Account2.seen".
    return QFileInfo(store.fileName()).dir().filePath(key + QStringLiteral(".seen"));
}
