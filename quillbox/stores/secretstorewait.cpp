/*
 * Waits for an answer that arrives through the event loop: answered() marks it done and ends the
 * loop, and exec() runs the loop until then or until the limit's timer quits it.
 */
#include "stores/secretstorewait.h"

#include <QTimer>

SecretStoreWait::SecretStoreWait(std::chrono::milliseconds limit)
    : limit(limit)
{
}

void SecretStoreWait::answered()
{
    done = true;
    loop.quit();
}

bool SecretStoreWait::exec()
{
    if (done)
        return true;   // answered while the request was being started
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done;
}

QString SecretStoreWait::noAnswerReason() const
{
    const double seconds = std::chrono::duration<double>(limit).count();
    return QStringLiteral("The system's secret store did not answer within %1 s.")
        .arg(QString::number(seconds));
}
