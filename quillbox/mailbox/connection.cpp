/*
 * Wraps one Pop3Session, passes its log lines on, and answers its certificate checks from the
 * remembered answers or by asking the person. lost() and end() both record why through failed(),
 * move the state to Disconnected and emit ended(). Moving to Connecting clears the failure
 * recorded before. end() sends QUIT and counts it as taken only when the server sent an accepting
 * status line. endAfterRefusal() records the refusal and ends through end(true, …), so a QUIT that
 * fails as well puts the question to the person.
 */
#include "mailbox/connection.h"

#include "account/rememberedanswers.h"
#include "mailbox/mailboxquestions.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>

namespace {
QString fingerprint(const QSslCertificate &certificate)
{
    // SHA-256 digest as uppercase hex pairs joined by colons. The same string is both looked up
    // and remembered, so changing its form would stop earlier trust answers from matching.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}
}

Connection::Connection(RememberedAnswers &answers, QObject *parent)
    : QObject(parent)
    , remembered(&answers)
    , pop3(new Pop3Session(this))
{
    connect(pop3, &Pop3Session::logged, this, &Connection::logged);
    pop3->socket().setCertificateCheck(
        [this](const QSslCertificate &certificate, const QList<QSslError> &problems, auto answer) {
            askAboutCertificate(certificate, problems, std::move(answer));
        });
}

void Connection::setState(MailboxState next)
{
    // This comes before the equality check, so a retry that is already in Connecting still drops
    // the failure of the attempt before.
    if (next == MailboxState::Connecting)
        why = {};
    if (next == current)
        return;
    current = next;
    emit stateChanged(current);
}

void Connection::takeCapabilities(const Capabilities &offered)
{
    // Pipelining stays off once distrustPipelining() has run, because nothing here sets
    // pipeliningTrusted back to true.
    pop3->setPipelining(offered.pipelining && pipeliningTrusted);
    uniqueIdsOffered = offered.uidl;
}

void Connection::distrustPipelining()
{
    pipeliningTrusted = false;
    pop3->setPipelining(false);
}

void Connection::failed(Failure::Kind kind, const QString &detail)
{
    // The server key is taken at the moment of failure.
    why = {kind, pop3->serverKey(), detail};
}

void Connection::lost()
{
    // Once end() or an earlier loss has disconnected, a late break neither overwrites the recorded
    // failure nor emits ended() a second time.
    if (current == MailboxState::Disconnected)
        return;
    const SocketControl::Failure socket = pop3->socketFailure();
    // Maps the socket's error number to a kind; for example, timedOut gives NoAnswer. Any other
    // number is Certificate only when the system's description begins with the verification-failed
    // text, and ConnectionLost otherwise.
    const auto kind = [&socket] {
        switch (socket.number) {
        case winsock::connectionRefused:
        case winsock::networkUnreachable:
        case winsock::hostUnreachable:
        case winsock::networkDown:
        case winsock::addressNotAvailable:
        case winsock::invalidArgument:
        case winsock::accessDenied:
            return Failure::Kind::CannotConnect;
        case winsock::hostNotFound:
            return Failure::Kind::HostNotFound;
        case winsock::timedOut:
            return Failure::Kind::NoAnswer;
        default:
            return socket.description.startsWith(QLatin1StringView("TLS certificate verification failed"))
                ? Failure::Kind::Certificate
                : Failure::Kind::ConnectionLost;
        }
    }();
    // A requested stop is reported as Stopped, whatever the socket said.
    failed(pop3->stopRequested() ? Failure::Kind::Stopped : kind, socket.description);
    setState(MailboxState::Disconnected);
    // A broken connection took no QUIT, so no deletion is counted as done.
    farewellTaken = false;
    emit ended(false);
}

void Connection::end(bool askWhenQuitFails, std::function<void(bool ended)> then)
{
    // Kept so that the state can be put back if the person chooses to keep the connection.
    const MailboxState before = current;
    setState(MailboxState::Quitting);
    pop3->quit(this, [this, before, askWhenQuitFails, then = std::move(then)](const Pop3Reply &farewell) {
        // Only a farewell the server sent says that it took the QUIT, and with it the deletions.
        const bool taken = farewell.ok() && !farewell.statusLine.isEmpty();
        const auto disconnected = [this, taken, then] {
            farewellTaken = taken;
            setState(MailboxState::Disconnected);
            emit ended(taken);
            then(true);
        };
        // The person is asked only when the farewell is broken, asking was wanted, and no stop was
        // requested.
        if (!farewell.broken() || !askWhenQuitFails || pop3->stopRequested()) {
            disconnected();
            return;
        }
        asker->closeAnyway(QStringLiteral("QUIT failure!"), QStringLiteral("Attempt to close connection anyway?"),
                           [this, guard = QPointer<Connection>(this), before, then, disconnected](bool close) {
                               // The Connection may be destroyed while the question is open.
                               if (!guard)
                                   return;
                               if (close) {
                                   disconnected();
                                   return;
                               }
                               // The connection is kept: the earlier state comes back and
                               // then(false) tells the caller.
                               setState(before);
                               then(false);
                           });
    });
}

void Connection::endAfterRefusal(const Pop3Reply &reply, const RefusalNotes &notes, std::function<void()> then)
{
    refusal = reply.statusLine;
    // A refusal of the greeting, USER or PASS counts as LoginRefused; a refusal of any other
    // command counts as Refused.
    const bool logIn = reply.command == Pop3Command::Greeting || reply.command == Pop3Command::User
        || reply.command == Pop3Command::Pass;
    failed(logIn ? Failure::Kind::LoginRefused : Failure::Kind::Refused, reply.statusLine);
    if (!notes.beforeQuit.isEmpty())
        note(notes.beforeQuit);
    // end() calls this with true or false, and the notes and then() run either way, even when the
    // person keeps the connection.
    end(true, [this, notes, then = std::move(then)](bool) {
        if (!notes.afterQuit.isEmpty())
            note(notes.afterQuit);
        if (!notes.tellAfterQuit.isEmpty())
            asker->tell(notes.tellAfterQuit);
        then();
    });
}

// Asked before anything is sent on a connection whose certificate failed verification: a server
// the system cannot vouch for (a self-signed one, say) is trusted only on purpose, for that exact
// certificate and that server.
void Connection::askAboutCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems,
                                     std::function<void(bool)> answer)
{
    // A null certificate is refused without asking.
    if (certificate.isNull()) {
        answer(false);
        return;
    }
    using Question = RememberedAnswers::Question;
    const QString server = pop3->serverKey();
    const QString presented = fingerprint(certificate);
    // Trust is remembered per server and fingerprint, so a changed certificate on the same server
    // is asked about again.
    if (remembered->holds(Question::TrustCertificate, server, presented)) {
        answer(true);
        return;
    }
    MailboxQuestions::Certificate question{server, {},
                                           certificate.subjectInfo(QSslCertificate::CommonName).join(u", "),
                                           certificate.issuerInfo(QSslCertificate::CommonName).join(u", "),
                                           presented};
    for (const QSslError &problem : problems)
        question.problems << problem.errorString();
    // The person's time to think does not count against the server's reply time.
    pop3->holdClock(true);
    asker->trustCertificate(question, [this, guard = QPointer<Connection>(this), server, presented,
                                       answer = std::move(answer)](bool trusted) {
        if (!guard)
            return;
        // The reply clock runs again once the person has answered.
        pop3->holdClock(false);
        if (trusted) {
            // When remember() reports a problem, the person is told, and the trust still applies
            // to this answer.
            if (const auto problem = remembered->remember(Question::TrustCertificate, server, presented))
                asker->tell(tr("The certificate is trusted for this connection only: %1").arg(*problem));
        }
        answer(trusted);
    });
}
