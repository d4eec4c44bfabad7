/*
 * Reads, writes and deletes secrets under one service name through QtKeychain, making each
 * asynchronous job a call that waits for its answer. runJob wires a job's finished signal to a
 * SecretStoreWait and waits up to answerLimit; each public method turns the outcome into the
 * SecretStore results.
 */
#include "stores/keychainsecretstore.h"

#include <type_traits>

#include <qt6keychain/keychain.h>

namespace {
struct JobOutcome {
    // False when no answer came within the limit; `error` then keeps its NoError default and
    // `errorText` holds the wait's reason.
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret;
};

// The keychain answers asynchronously; the settings are loaded and saved in one go, so wait for
// the answer here. The job deletes itself when it finishes, so one that answers after the limit
// has passed cleans up after itself and reports to no one.
template<typename Job>
JobOutcome runJob(Job *job, std::chrono::milliseconds limit)
{
    JobOutcome outcome;
    SecretStoreWait wait(limit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // The slot captures the outcome by reference and fills it before telling the wait it was
    // answered.
    QObject::connect(job, &QKeychain::Job::finished, wait.receiver(), [&] {
        outcome.error = job->error();
        outcome.errorText = job->errorString();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome.secret = job->textData();
        wait.answered();
    });
    job->start();
    outcome.answered = wait.exec();
    if (!outcome.answered)
        outcome.errorText = wait.noAnswerReason();
    return outcome;
}
}

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds answerLimit)
    : service(std::move(service))
    , answerLimit(answerLimit)
{
}

SecretStore::ReadResult KeychainSecretStore::readSecret(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job, answerLimit);
    // No answer reads as Unavailable, not Missing, so a slow keychain is never taken for a missing
    // secret.
    if (!outcome.answered)
        return {Status::Unavailable, {}, outcome.errorText};
    switch (outcome.error) {
    case QKeychain::NoError:
        return {Status::Found, outcome.secret, {}};
    case QKeychain::EntryNotFound:
        return {Status::Missing, {}, {}};
    default:
        return {Status::Unavailable, {}, outcome.errorText};
    }
}

std::optional<QString> KeychainSecretStore::writeSecret(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = runJob(job, answerLimit);
    // `answered` must be checked too, since without an answer `error` still reads NoError.
    if (outcome.answered && outcome.error == QKeychain::NoError)
        return std::nullopt;
    return outcome.errorText;
}

std::optional<QString> KeychainSecretStore::deleteSecret(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job, answerLimit);
    // Deleting an entry that is not there counts as success.
    const bool gone = outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
    if (outcome.answered && gone)
        return std::nullopt;
    return outcome.errorText;
}
