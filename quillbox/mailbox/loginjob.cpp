#include "mailbox/loginjob.h"

#include "account/rememberedanswers.h"
#include "mailbox/mailboxquestions.h"
#include "session/pop3commands.h"

#include <QPointer>

namespace {
const QString Allowed = QStringLiteral("allowed");
}

LoginJob::LoginJob(Connection &connection, const modQuillbox &account, QObject *parent)
    : MailboxJob(connection, parent)
    , account(account)
{
}

void LoginJob::start()
{
    connection.setAccount(account);
    connection.setState(MailboxState::Connecting);
    // The greeting, like the account name, is refused with a note before the disconnection.
    session().open(account.Server, this, [this](const Pop3Reply &greeting) {
        if (goesOn(greeting, OnRefusal::endConnection({QStringLiteral("Quillbox: Login failure!"), {}, {}})))
            onGreeting(greeting);
    });
}

void LoginJob::onGreeting(const Pop3Reply &)
{
    connection.setState(MailboxState::LoggingIn);
    ask(pop3::capa(), OnRefusal::keepAsAnswer(),
        [this](const Pop3Reply &reply) { secure(pop3::capabilitiesOf(reply)); });
}

void LoginJob::secure(const Capabilities &offered)
{
    if (session().isEncrypted() || !offered.stls) {
        securityDecided(offered);
        return;
    }
    ask(pop3::stls(), OnRefusal::keepAsAnswer(), [this, offered](const Pop3Reply &reply) {
        if (reply.ok()) {
            upgrade();
            return;
        }
        Capabilities withoutTls = offered;
        withoutTls.stls = false;
        securityDecided(withoutTls);
    });
}

void LoginJob::upgrade()
{
    session().startTls(this, [this](bool encrypted) {
        if (isFinished())
            return;
        if (!encrypted) {
            connection.lost();
            finish(Result::Failed);
            return;
        }
        // What was offered over the plain connection no longer counts.
        ask(pop3::capa(), OnRefusal::keepAsAnswer(),
            [this](const Pop3Reply &reply) { securityDecided(pop3::capabilitiesOf(reply)); });
    });
}

// Before the password goes out: a password in the clear only to this machine or with the
// person's consent.
void LoginJob::securityDecided(const Capabilities &offered)
{
    connection.takeCapabilities(offered);
    if (session().isEncrypted() || session().peerIsLocal()) {
        sendCredentials();
        return;
    }
    askForPlainPassword();
}

// Asked once per server; a Yes is remembered like a trusted certificate, a No asks again next time.
void LoginJob::askForPlainPassword()
{
    using Question = RememberedAnswers::Question;
    const QString server = session().serverKey();
    if (connection.answers().holds(Question::SendPasswordInTheClear, server, Allowed)) {
        sendCredentials();
        return;
    }
    connection.questions().sendPasswordUnencrypted(server, [this, guard = QPointer<LoginJob>(this), server](bool yes) {
        if (!guard || isFinished())
            return;
        // Disconnect pressed meanwhile: nothing goes out but QUIT.
        if (session().stopRequested()) {
            endConnectionAndFinish(Result::Stopped);
            return;
        }
        if (!yes) {
            connection.note(tr("***Quillbox: The password was not sent: %1 offers no encryption").arg(server));
            connection.failed(Failure::Kind::PasswordNotSent);
            endConnectionAndFinish(Result::Failed);
            return;
        }
        if (const auto problem = connection.answers().remember(Question::SendPasswordInTheClear, server, Allowed))
            connection.questions().tell(tr("The answer is kept for this connection only: %1").arg(*problem));
        sendCredentials();
    });
}

void LoginJob::sendCredentials()
{
    // A refused account name is noted before the disconnection, a refused password after it.
    ask(pop3::user(account.ID), OnRefusal::endConnection({QStringLiteral("Quillbox: Login failure!"), {}, {}}),
        [](const Pop3Reply &) {});
    ask(pop3::pass(account.PW), OnRefusal::endConnection({{}, QStringLiteral("***Quillbox: Login failure!"), {}}),
        [this](const Pop3Reply &) { finish(Result::Done); });
    emit credentialsSent();
}
