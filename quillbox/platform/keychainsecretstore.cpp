#include "platform/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {
// The keychain answers asynchronously; the settings are loaded and saved in one go, so wait for
// the answer here, with a limit in case the secret service never replies.
constexpr int answerTimeoutMs = 15000;

bool runJob(QKeychain::Job &job)
{
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : service(std::move(service))
{
}

SecretStore::ReadResult KeychainSecretStore::readSecret(const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!runJob(job))
        return {Status::Unavailable, {}, QStringLiteral("The system's secret store did not answer.")};
    switch (job.error()) {
    case QKeychain::NoError:
        return {Status::Found, job.textData(), {}};
    case QKeychain::EntryNotFound:
        return {Status::Missing, {}, {}};
    default:
        return {Status::Unavailable, {}, job.errorString()};
    }
}

QString KeychainSecretStore::writeSecret(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    if (!runJob(job))
        return QStringLiteral("The system's secret store did not answer.");
    if (job.error() != QKeychain::NoError)
        return job.errorString();
    return {};
}
