#pragma once

#include <QEventLoop>
#include <QString>

#include <chrono>

// Waiting for the system's secret store, which answers through the event loop and may first put a
// prompt of its own in front of the person (unlock the keyring, create one, allow access). The
// event loop runs meanwhile, with input to Quillbox's windows held back, until the answer comes or
// the time limit passes.
class SecretStoreWait
{
public:
    // Long enough for a person to read the keyring's first-use prompt and choose a password for
    // it; a store that never answers still ends the wait.
    static constexpr std::chrono::milliseconds defaultLimit = std::chrono::minutes(5);

    explicit SecretStoreWait(std::chrono::milliseconds limit = defaultLimit);

    // What the answer is connected to: the connection ends with the wait, so an answer that comes
    // after the limit reaches no one.
    QObject *receiver() { return &loop; }
    void answered();

    // Runs the event loop until answered() or the limit; true when the answer came.
    bool exec();
    // Why there is no answer, for the person.
    QString noAnswerReason() const;

private:
    QEventLoop loop;
    std::chrono::milliseconds limit;
    bool done = false;
};
