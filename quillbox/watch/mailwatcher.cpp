#include "watch/mailwatcher.h"

#include "account/accounts.h"
#include "account/accountsettings.h"
#include "account/seenids.h"
#include "mailbox/checkjob.h"
#include "mailbox/connection.h"

#include <QPointer>
#include <QTimer>

struct MailWatcher::Watched {
    Account account;
    QTimer timer;             // the next check
    QPointer<Check> check;    // the check under way
    QString attention;        // why the account needs attention, as last told
    bool paused = false;      // the log-in was refused: no check until asked for
};

// One check's parts, gone with it: the answers it reads (never writes: it asks nobody), its own
// connection and the job.
class MailWatcher::Check : public QObject
{
public:
    Check(RememberedAnswers remembered, const Account &account, SeenMessages seen, QObject *parent)
        : QObject(parent)
        , answers(std::move(remembered))
        , connection(new Connection(answers, this))
        , job(new CheckJob(*connection, account.login, std::move(seen), this))
    {
    }

    RememberedAnswers answers;
    Connection *connection;
    CheckJob *job;
};

namespace {
// The mailbox a file of seen ids belongs to: another account name or server is another mailbox.
QString mailboxOf(const Account &account)
{
    return AccountSettings::passwordSlot(account.login.ID, account.login.Server);
}

bool sameLogin(const modQuillbox &a, const modQuillbox &b)
{
    return a.Server == b.Server && a.ID == b.ID && a.PW == b.PW;
}
}

MailWatcher::MailWatcher(Accounts &accounts, QObject *parent)
    : QObject(parent)
    , accounts(accounts)
{
}

MailWatcher::~MailWatcher() = default;

MailWatcher::Watched *MailWatcher::find(const QString &key) const
{
    const auto it = watchedAccounts.find(key);
    return it == watchedAccounts.end() ? nullptr : it->second.get();
}

void MailWatcher::setAccounts(const QList<Account> &list)
{
    QStringList kept;
    for (const Account &account : list) {
        if (!account.watched || kept.contains(account.key))
            continue;
        kept << account.key;
        std::unique_ptr<Watched> &watched = watchedAccounts[account.key];
        const bool fresh = !watched;
        if (fresh) {
            watched = std::make_unique<Watched>();
            watched->timer.setSingleShot(true);
            connect(&watched->timer, &QTimer::timeout, this, [this, key = account.key] { start(key); });
        }
        const bool loginChanged = fresh || !sameLogin(watched->account.login, account.login);
        const bool intervalChanged = watched->account.minutes != account.minutes;
        watched->account = account;
        if (loginChanged) {
            // A check under way is of the mailbox as it was.
            if (watched->check)
                watched->check->deleteLater();
            watched->check = nullptr;
            watched->paused = false;
            // Once the caller is done, and no later: a very coarse timer would wait for the next
            // whole second.
            watched->timer.setTimerType(Qt::PreciseTimer);
            watched->timer.start(0);
        } else if (intervalChanged && !watched->check && !watched->paused) {
            schedule(*watched);
        }
    }
    for (auto it = watchedAccounts.begin(); it != watchedAccounts.end();) {
        if (kept.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second->check)
            it->second->check->deleteLater();
        it = watchedAccounts.erase(it);
    }
    order = kept;
}

void MailWatcher::checkNow()
{
    for (const QString &key : std::as_const(order)) {
        find(key)->paused = false;
        start(key);
    }
}

QStringList MailWatcher::watched() const
{
    return order;
}

bool MailWatcher::isChecking(const QString &key) const
{
    const Watched *watched = find(key);
    return watched && watched->check;
}

QString MailWatcher::displayName(const QString &key) const
{
    const Watched *watched = find(key);
    return watched ? watched->account.displayName() : QString();
}

QString MailWatcher::attention(const QString &key) const
{
    const Watched *watched = find(key);
    return watched ? watched->attention : QString();
}

void MailWatcher::start(const QString &key)
{
    Watched *watched = find(key);
    if (!watched || watched->check)
        return;
    watched->timer.stop();
    const SeenIds seen(accounts.seenIdsPath(key));
    auto *check = new Check(accounts.answers(key), watched->account, seen.read(mailboxOf(watched->account)), this);
    watched->check = check;
    Pop3Session &session = check->connection->session();
    session.setReplyTimeout(replyTimeout);
    if (!caCertificates.isEmpty())
        session.socket().setCaCertificates(caCertificates);
    if (localPeer)
        session.setLocalPeerPolicy(localPeer);
    connect(check->job, &MailboxJob::finished, this, [this, key, check] { finished(key, check); });
    check->job->start();
}

// The account's state is settled and its next check planned before anybody is told, since a
// receiver may hand the watcher new accounts.
void MailWatcher::finished(const QString &key, Check *check)
{
    check->deleteLater();
    Watched *watched = find(key);
    if (!watched || watched->check != check)
        return;   // dropped meanwhile
    watched->check = nullptr;
    const CheckJob &job = *check->job;
    QList<std::function<void()>> tell;
    switch (job.verdict()) {
    case CheckJob::Verdict::Checked: {
        if (job.seenChanged()) {
            if (const auto problem = SeenIds(accounts.seenIdsPath(key)).write(mailboxOf(watched->account), job.seenNow()))
                tell << [this, key, problem] { emit checkFailed(key, tr("The ids of the messages seen could not be kept: %1").arg(*problem)); };
        }
        watched->attention.clear();
        if (const QList<NewMessage> found = job.newMessages(); !found.isEmpty())
            tell << [this, key, found] { emit newMail(key, found); };
        tell << [this, key] { emit checked(key); };
        break;
    }
    case CheckJob::Verdict::InUse:
        break;
    case CheckJob::Verdict::NeedsAttention:
        if (job.reason() != watched->attention) {
            watched->attention = job.reason();
            tell << [this, key, reason = job.reason()] { emit needsAttention(key, reason); };
        }
        watched->paused = job.attention() == CheckJob::Attention::LoginRefused;
        break;
    case CheckJob::Verdict::Failed:
        tell << [this, key, reason = job.reason()] { emit checkFailed(key, reason); };
        break;
    }
    if (!watched->paused)
        schedule(*watched);
    for (const auto &emitSignal : std::as_const(tell))
        emitSignal();
}

void MailWatcher::schedule(Watched &watched)
{
    // A check a second late costs nothing, and lets the system wake less often.
    watched.timer.setTimerType(Qt::VeryCoarseTimer);
    watched.timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(minute * watched.account.minutes));
}
