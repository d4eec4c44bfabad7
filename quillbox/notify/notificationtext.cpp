/*
 * Builds the summary and body text of a notification of new mail from the messages one check
 * found.
 */
#include "notify/notificationtext.h"

#include "text/elide.h"

#include <QCoreApplication>

QString notificationSummary(qsizetype count, const QString &accountName)
{
    // English has a form of its own for one; other languages take theirs from the plural forms.
    const QString text = count == 1 ? QCoreApplication::translate("MailNotifier", "1 new message for %1")
                                    : QCoreApplication::translate("MailNotifier", "%n new messages for %1", nullptr,
                                                                  int(count));
    return text.arg(accountName);
}

QString notificationBody(const QList<NewMessage> &messages, bool escapeMarkup)
{
    QStringList lines;
    for (const NewMessage &message : messages) {
        // The limit counts lines written, so messages whose header was not read do not use it up.
        if (lines.size() == NotifiedMessages)
            break;
        if (!message.headerRead)
            continue;
        const QString subject = message.subject.isEmpty() ? QCoreApplication::translate("MailNotifier", "(no subject)")
                                                         : message.subject;
        // Cut to NotifiedLineLength before escaping, so the escaped entities can make the line
        // longer than that.
        const QString line = elided(message.sender.isEmpty() ? subject : message.sender + QStringLiteral(": ") + subject,
                                    NotifiedLineLength);
        lines << (escapeMarkup ? line.toHtmlEscaped() : line);
    }
    // Others counts every message not given a line, unread headers included: 8 read messages give
    // 5 lines and "and 3 more". When no header was read, the body stays empty.
    if (const qsizetype others = messages.size() - lines.size(); others > 0 && !lines.isEmpty())
        lines << QCoreApplication::translate("MailNotifier", "and %n more", nullptr, int(others));
    return lines.join(u'\n');
}
