#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A message for a test mailbox, made of ASCII lines, in the forms a test needs: as it lies in
// a Maildir and as a POP3 server counts and sends it.
struct TestMessage {
    QString from;
    QString date;
    QStringList subjectLines;   // a header line and the lines that continue it
    QStringList bodyLines;

    QStringList lines() const
    {
        QStringList all{QStringLiteral("From: ") + from, QStringLiteral("Subject: ") + subjectLines.join(u'\n'),
                        QStringLiteral("Date: ") + date, QString()};
        return (all + bodyLines).join(u'\n').split(u'\n');
    }

    // With LF line ends, as mail usually lies in a Maildir.
    QByteArray rfc822() const { return (lines().join(u'\n') + u'\n').toLatin1(); }

    // The size as POP3 counts it: every line ending in CR LF.
    qsizetype octets() const { return rfc822().size() + lines().size(); }

    // The message as a POP3 server sends it, before the closing line: CR LF line ends, and a
    // line that begins with "." gets a second one in front.
    QString sent() const
    {
        QString text;
        for (const QString &line : lines())
            text += (line.startsWith(u'.') ? QStringLiteral(".") : QString()) + line + QStringLiteral("\r\n");
        return text;
    }
};
