#pragma once

#include "mailbox/mailboxjob.h"

#include <QObject>
#include <QTest>

#include <optional>

// Waits, within a time limit, for a job of the mailbox to end, and gives its result; nothing when
// there was no job or it did not end in time.
inline std::optional<MailboxJob::Result> resultOf(MailboxJob *job, int limitMs = 15000)
{
    if (!job)
        return std::nullopt;
    std::optional<MailboxJob::Result> result;
    QObject context;
    QObject::connect(job, &MailboxJob::finished, &context, [&result](MailboxJob::Result ended) { result = ended; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, limitMs))
        return std::nullopt;
    return result;
}

inline bool succeeded(MailboxJob *job, int limitMs = 15000)
{
    return resultOf(job, limitMs) == MailboxJob::Result::Done;
}
