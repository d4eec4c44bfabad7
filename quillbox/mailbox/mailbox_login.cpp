// Logging in: the greeting, what the server offers, TLS, and the account's name and password.
#include "mailbox/mailbox.h"

#include "account/rememberedanswers.h"
#include "mailbox/mailboxquestions.h"
#include "session/pop3commands.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslError>

namespace {
using Question = RememberedAnswers::Question;
const QString Allowed = QStringLiteral("allowed");

QString fingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}
}

bool Mailbox::Login(const modQuillbox &account)
{
    setState(State::Connecting);
    const Pop3Reply greeting = pop3->open(account.Server);
    if (stopAfterReply(greeting))
        return false;
    // The greeting and the account name: a refusal is noted before the disconnection.
    const Refusal beforePassword{QStringLiteral("Quillbox: Login failure!"), {}, {}};
    if (!greeting.ok()) {
        lastRefusal = greeting.statusLine;
        endAfterRefusal(beforePassword);
        return false;
    }
    setState(State::LoggingIn);
    if (!secureConnection())
        return false;
    if (!accepted(pop3::user(*pop3, account.ID), beforePassword))
        return false;
    return accepted(pop3::pass(*pop3, account.PW), {{}, QStringLiteral("***Quillbox: Login failure!"), {}});
}

// Before the password goes out: TLS when the server offers it (RFC 2595), and a password in the
// clear only to this machine or with the person's consent.
bool Mailbox::secureConnection()
{
    auto offered = pop3::capa(*pop3);
    if (offered && !pop3->stopRequested() && !pop3->isEncrypted() && offered->stls) {
        const Pop3Reply stls = pop3::stls(*pop3);
        if (stls.ok()) {
            if (!pop3->startTls()) {
                setState(State::Disconnected);
                return false;
            }
            // What was offered over the plain connection no longer counts.
            offered = pop3::capa(*pop3);
        } else if (!stls.broken()) {
            offered->stls = false;
        }
    }
    if (!offered || !pop3->isConnected()) {
        setState(State::Disconnected);
        return false;
    }
    // Disconnect pressed meanwhile: nothing goes out but QUIT, and nobody is asked anything.
    if (pop3->stopRequested()) {
        endConnection(false);
        return false;
    }
    pipelining = offered->pipelining && pipeliningTrusted;
    offersUniqueIds = offered->uidl;
    if (pop3->isEncrypted() || pop3->peerIsLocal() || plainPasswordAllowed())
        return true;
    note(tr("***Quillbox: The password was not sent: %1 offers no encryption").arg(pop3->serverKey()));
    endConnection(false);
    return false;
}

// Asked once per server; a Yes is remembered like a trusted certificate, a No asks again next time.
bool Mailbox::plainPasswordAllowed()
{
    const QString server = pop3->serverKey();
    if (answers.holds(Question::SendPasswordInTheClear, server, Allowed))
        return true;
    if (!questions.sendPasswordUnencrypted(server))
        return false;
    if (const auto problem = answers.remember(Question::SendPasswordInTheClear, server, Allowed))
        questions.tell(tr("The answer is kept for this connection only: %1").arg(*problem));
    return true;
}

// Asked before anything is sent on a connection whose certificate failed verification: a server
// the system cannot vouch for (a self-signed one, say) is trusted only on purpose, for that exact
// certificate and that server.
bool Mailbox::trustCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems)
{
    if (certificate.isNull())
        return false;
    const QString server = pop3->serverKey();
    const QString presented = fingerprint(certificate);
    if (answers.holds(Question::TrustCertificate, server, presented))
        return true;

    MailboxQuestions::Certificate question{server, {},
                                           certificate.subjectInfo(QSslCertificate::CommonName).join(u", "),
                                           certificate.issuerInfo(QSslCertificate::CommonName).join(u", "),
                                           presented};
    for (const QSslError &problem : problems)
        question.problems << problem.errorString();
    // The person's time to think does not count against the server's reply time.
    pop3->holdClock(true);
    const bool trusted = questions.trustCertificate(question);
    pop3->holdClock(false);
    if (!trusted)
        return false;
    if (const auto problem = answers.remember(Question::TrustCertificate, server, presented))
        questions.tell(tr("The certificate is trusted for this connection only: %1").arg(*problem));
    return true;
}
