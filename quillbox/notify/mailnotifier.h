#pragma once

#include "mailbox/newmessage.h"

#include <QHash>
#include <QList>
#include <QObject>

// Tells the person of new mail through the desktop's notification service
// (org.freedesktop.Notifications on the session bus): one notification for each check that found
// something, "3 new messages for alice@example.org" with the first few senders and subjects
// (notificationtext.h). Clicking it, or its "Open" button, comes back as open() with the account.
//
// Without a session bus, or with no notification service on it (many minimal desktops), nothing
// is shown and notShown() says so in a line, for the status log; nothing asks the person. The
// service is asked again at each notification, so one started later is used.
class MailNotifier : public QObject
{
    Q_OBJECT
public:
    explicit MailNotifier(QObject *parent = nullptr);

    // One notification of `messages` (nothing for none), in the name of the account `key`.
    void announce(const QString &key, const QString &accountName, const QList<NewMessage> &messages);

signals:
    // The person clicked a notification of the account's, or its "Open".
    void open(const QString &key);
    // The service took the notification.
    void shown(const QString &key);
    // It could not be shown, and why, as one line.
    void notShown(const QString &reason);

private slots:
    // QtDBus connects signals by their signatures.
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void notify(const QString &key, const QString &summary, const QList<NewMessage> &messages, bool markup);

    QHash<uint, QString> accountOf;   // the notifications on screen, by their ids
};
