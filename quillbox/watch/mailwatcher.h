#pragma once

#include "account/account.h"
#include "mailbox/newmessage.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class Accounts;
class QHostAddress;

// Checks the watched accounts for new mail in the background, without any window: each at the
// start, every so many minutes (its own setting), and on checkNow(). Each check is a CheckJob on a
// connection of its own, so it runs beside the window's connection to the same account or another;
// an account is never checked twice at once. Between checks nothing runs but one timer per
// account, at the account's interval.
//
// What a check found is told once: the ids seen and announced are kept per account in the file
// beside the settings (Accounts::seenIdsPath), so a message announced before a restart is not
// announced again after it. The first check of a mailbox announces nothing: what is there is taken
// as seen.
//
// An account that needs attention (a certificate or a password in the clear to agree to, no
// remembered password) is checked again at its interval, and gets through once the window has
// the answer remembered. One whose log-in the server refused is not checked again until
// checkNow() or setAccounts() with changed settings, so that a wrong password is not sent every
// few minutes.
class MailWatcher : public QObject
{
    Q_OBJECT
public:
    explicit MailWatcher(Accounts &accounts, QObject *parent = nullptr);
    ~MailWatcher() override;

    // The accounts as loaded (Accounts::load), passwords included. Those watched are checked:
    // at once when they are new to the watcher or their server, account name or password changed;
    // the others keep their rhythm (a new interval counts from now). Accounts no longer watched
    // are dropped, a check under way with them.
    void setAccounts(const QList<Account> &accounts);
    // Every watched account not being checked right now is checked at once.
    void checkNow();

    QStringList watched() const;           // keys, in the order given
    bool isWatching() const { return !watchedAccounts.empty(); }
    bool isChecking(const QString &key) const;
    QString displayName(const QString &key) const;
    // Why the account needs attention; empty when it does not.
    QString attention(const QString &key) const;

    // The conversation's limits and trust, as the window's mailbox has them (mailbox.h).
    void setReplyTimeout(int milliseconds) { replyTimeout = milliseconds; }
    void setCaCertificates(const QList<QSslCertificate> &certificates) { caCertificates = certificates; }
    void setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal) { localPeer = std::move(isLocal); }
    // How long a minute of the interval lasts: for tests only.
    void setMinute(std::chrono::milliseconds length) { minute = length; }

signals:
    // A check found messages nobody was told of before, in the server's order.
    void newMail(const QString &key, const QList<NewMessage> &messages);
    // A check stopped where it would have had to ask the person; emitted when the reason is new.
    void needsAttention(const QString &key, const QString &reason);
    // A check went through: the account no longer needs attention, if it did.
    void checked(const QString &key);
    // A check failed for a reason of the moment (no connection, a server out of order); it is
    // tried again at the next interval. A server that holds the mailbox ([IN-USE]) is no failure.
    void checkFailed(const QString &key, const QString &reason);

private:
    struct Watched;
    class Check;

    void start(const QString &key);
    void finished(const QString &key, Check *check);
    void schedule(Watched &watched);
    Watched *find(const QString &key) const;

    Accounts &accounts;
    std::map<QString, std::unique_ptr<Watched>> watchedAccounts;
    QStringList order;
    int replyTimeout = 60000;
    QList<QSslCertificate> caCertificates;
    std::function<bool(const QHostAddress &)> localPeer;
    std::chrono::milliseconds minute = std::chrono::minutes(1);
};
