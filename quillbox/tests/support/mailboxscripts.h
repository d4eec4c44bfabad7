#pragma once

#include "support/scriptedpop3server.h"

#include <QStringList>

// Parts of the conversations that the mailbox's tests and the window's tests both play.

// A header of three fields and one line of body, as a reply to "TOP n 1" holds it.
inline QStringList header(const QString &from, const QString &subject, const QString &date)
{
    return {QStringLiteral("From: ") + from, QStringLiteral("Subject: ") + subject,
            QStringLiteral("Date: ") + date, QString(), QStringLiteral("First line of the body")};
}

inline QString top(int n)
{
    return QStringLiteral("TOP %1 1").arg(n);
}

// Log-in as ann with the password pw, and three messages whose TOP replies carry their sizes.
inline void threeMessages(ScriptedPop3Server &server)
{
    server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
        .reply(QStringLiteral("STAT"), QStringLiteral("+OK 3 3000"))
        .replyMultiline(top(1), QStringLiteral("+OK 1001 octets"),
                        header(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("First"),
                               QStringLiteral("Mon, 7 Dec 2026 10:00:00 +0000")))
        .replyMultiline(top(2), QStringLiteral("+OK 1002 octets"),
                        header(QStringLiteral("Bob <bob@example.org>"), QStringLiteral("Second"),
                               QStringLiteral("Tue, 8 Dec 2026 11:00:00 +0000")))
        .replyMultiline(top(3), QStringLiteral("+OK 1003 octets"),
                        header(QStringLiteral("Cy <cy@example.org>"), QStringLiteral("Third"),
                               QStringLiteral("Wed, 9 Dec 2026 12:00:00 +0000")));
}

// Log-in as ann, and one message, listed, whose body is asked for next.
inline void oneMessageListed(ScriptedPop3Server &server)
{
    server.greeting().login(QStringLiteral("ann"), QStringLiteral("pw"))
        .reply(QStringLiteral("STAT"), QStringLiteral("+OK 1 5000"))
        .replyMultiline(top(1), QStringLiteral("+OK 5000 octets"),
                        header(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("Only"),
                               QStringLiteral("Mon, 7 Dec 2026 10:00:00 +0000")));
}
