#include "platform/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <type_traits>

#include <qt6keychain/keychain.h>

namespace {
// The keychain answers asynchronously; the settings are loaded and saved in one go, so wait for
// the answer here, with a limit in case the secret service never replies (or waits for a person).
constexpr int answerTimeoutMs = 15000;

struct JobOutcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret;
};

// Runs the job and waits for its answer. The job deletes itself when it finishes, so one that
// answers after the limit has passed cleans up after itself and reports to no one.
template<typename Job>
JobOutcome runJob(Job *job)
{
    JobOutcome outcome;
    QEventLoop loop;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        outcome.answered = true;
        outcome.error = job->error();
        outcome.errorText = job->errorString();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome.secret = job->textData();
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

const QString noAnswer = QStringLiteral("The system's secret store did not answer.");
}

KeychainSecretStore::KeychainSecretStore(QString service)
    : service(std::move(service))
{
}

SecretStore::ReadResult KeychainSecretStore::readSecret(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (!outcome.answered)
        return {Status::Unavailable, {}, noAnswer};
    switch (outcome.error) {
    case QKeychain::NoError:
        return {Status::Found, outcome.secret, {}};
    case QKeychain::EntryNotFound:
        return {Status::Missing, {}, {}};
    default:
        return {Status::Unavailable, {}, outcome.errorText};
    }
}

QString KeychainSecretStore::writeSecret(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = runJob(job);
    if (!outcome.answered)
        return noAnswer;
    if (outcome.error != QKeychain::NoError)
        return outcome.errorText;
    return {};
}
