#pragma once

#include "mailbox/mailboxjob.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <optional>

// Waits, within a time limit, for a job of the mailbox to end, and gives its result; nothing when
// there was no job or it did not end in time. The event loop runs meanwhile without pauses between
// its turns, so that a conversation moves as fast as it would in the program.
inline std::optional<MailboxJob::Result> resultOf(MailboxJob *job, int limitMs = 15000)
{
    if (!job)
        return std::nullopt;
    std::optional<MailboxJob::Result> result;
    QEventLoop wait;
    QObject::connect(job, &MailboxJob::finished, &wait, [&result, &wait](MailboxJob::Result ended) {
        result = ended;
        wait.quit();
    });
    QTimer::singleShot(limitMs, &wait, &QEventLoop::quit);
    wait.exec();
    return result;
}

inline bool succeeded(MailboxJob *job, int limitMs = 15000)
{
    return resultOf(job, limitMs) == MailboxJob::Result::Done;
}
