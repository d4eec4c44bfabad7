#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the notification daemon of the test's desktop session (dunst, run-with-desktop-session.sh)
// has shown, read back with dunstctl, and its clicks.
namespace dunst {

inline constexpr int LimitMs = 10000;

// dunstctl, run to its end: its output; empty when it failed.
inline QByteArray dunstctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!process.waitForFinished(LimitMs) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The notifications dunst keeps in its history, newest first: closed ones.
inline QJsonArray history()
{
    return QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}))
        .object()
        .value(QStringLiteral("data"))
        .toArray()
        .at(0)
        .toArray();
}

// A field of a notification in the history: "summary", "body", "appname", ...
inline QString field(const QJsonValue &notification, const QString &name)
{
    return notification.toObject().value(name).toObject().value(QStringLiteral("data")).toVariant().toString();
}

// How many notifications are on screen.
inline int displayed()
{
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt();
}

} // namespace dunst
