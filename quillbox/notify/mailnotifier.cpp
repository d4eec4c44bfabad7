/*
 * Announces new mail through the freedesktop notification service on the session bus,
 * asynchronously throughout. announce() first asks the service for its capabilities and only then
 * calls notify(), which posts the notification; whenAnswered() handles each reply later from the
 * event loop. The ids the service returns are kept in accountOf with the account key, so that
 * ActionInvoked becomes open() only for this object's notifications, and NotificationClosed drops
 * the id again.
 */
#include "notify/mailnotifier.h"

#include "notify/notificationtext.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString AppId = QStringLiteral("org.quillbox.Quillbox");
const QString DefaultAction = QStringLiteral("default");
const QString OpenAction = QStringLiteral("open");

QDBusMessage call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setArguments(arguments);
    return message;
}

// Runs `then` with the reply once it is in; the event loop runs meanwhile.
template <typename... Types, typename Then>
void whenAnswered(QObject *context, const QDBusMessage &message, Then then)
{
    // The watcher is a child of context, so it goes with it if no reply ever comes; with context
    // as the receiver, no reply reaches a destroyed object.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then](QDBusPendingCallWatcher *) {
        // deleteLater() rather than delete, since the watcher is still emitting finished here.
        watcher->deleteLater();
        then(QDBusPendingReply<Types...>(*watcher));
    });
}
}

MailNotifier::MailNotifier(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // These match the signals for every notification the service shows, not only this program's;
    // the slots sort them out by id.
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint,QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint,uint)));
}

void MailNotifier::announce(const QString &key, const QString &accountName, const QList<NewMessage> &messages)
{
    if (messages.isEmpty())
        return;
    if (!QDBusConnection::sessionBus().isConnected()) {
        emit notShown(tr("New mail is not announced: there is no desktop session bus (%1)")
                          .arg(QDBusConnection::sessionBus().lastError().message()));
        return;
    }
    const QString summary = notificationSummary(messages.size(), accountName);
    // Markup is escaped where the service reads it, and shown as written elsewhere.
    whenAnswered<QStringList>(this, call(QStringLiteral("GetCapabilities")),
                              [this, key, summary, messages](const QDBusPendingReply<QStringList> &offered) {
                                  // The closure holds copies of key, summary and messages, as
                                  // announce() has returned by the time the reply comes.
                                  if (offered.isError()) {
                                      emit notShown(tr("New mail is not announced: the desktop has no notification "
                                                       "service (%1)").arg(offered.error().message()));
                                      return;
                                  }
                                  notify(key, summary, messages, offered.value().contains(u"body-markup"));
                              });
}

void MailNotifier::notify(const QString &key, const QString &summary, const QList<NewMessage> &messages, bool markup)
{
    // Actions come as key and label pairs; "default" is the one the service invokes when the
    // notification itself is clicked, "open" is a button.
    const QStringList actions{DefaultAction, tr("Open"), OpenAction, tr("Open")};
    const QVariantMap hints{{QStringLiteral("category"), QStringLiteral("email.arrived")},
                            {QStringLiteral("desktop-entry"), AppId}};
    // In order: application name, 0 to ask for a new notification rather than replacing one, icon,
    // summary, body, actions, hints, and -1 for the service's own timeout.
    const QDBusMessage message = call(QStringLiteral("Notify"),
                                      {QStringLiteral("Quillbox"), 0u, AppId, summary,
                                       notificationBody(messages, markup), actions, hints, -1});
    whenAnswered<uint>(this, message, [this, key](const QDBusPendingReply<uint> &id) {
        if (id.isError()) {
            emit notShown(tr("New mail is not announced: %1").arg(id.error().message()));
            return;
        }
        // Kept until the service reports this id closed.
        accountOf.insert(id.value(), key);
        emit shown(key);
    });
}

void MailNotifier::onActionInvoked(uint id, const QString &action)
{
    if ((action == DefaultAction || action == OpenAction) && accountOf.contains(id))
        emit open(accountOf.value(id));
}

void MailNotifier::onClosed(uint id, uint)
{
    accountOf.remove(id);
}
