#pragma once

#include "mailbox/newmessage.h"

#include <QList>
#include <QString>

// The text of a notification of new mail. Sender and subject come from mail, so they are shown
// as text: one line each (as the list shows them), cut to a length, and with "<", ">" and "&"
// escaped (QString::toHtmlEscaped) where the notification service reads markup in the body.

inline constexpr int NotifiedMessages = 5;       // messages named in one notification
inline constexpr int NotifiedLineLength = 120;   // characters of each line, at most

// "3 new messages for alice@example.org".
QString notificationSummary(qsizetype count, const QString &accountName);
// One line "sender: subject" for each of the first NotifiedMessages whose header was read, and a
// last line for the others: "and 4 more".
QString notificationBody(const QList<NewMessage> &messages, bool escapeMarkup);
