// Quillbox on a demo mailbox: starts a private Dovecot on loopback that holds a few varied
// messages, points a throwaway settings profile and keychain at it, runs Quillbox and, when
// Quillbox ends, takes it all down again. Connect lists the mailbox at once.
//
//   run-with-secret-service.sh quillbox-demo QUILLBOX [ARGUMENT...]
//
// The profile is whatever Quillbox's own settings store and keychain find in this environment,
// so it must be a throwaway one: run-with-secret-service.sh gives HOME and the XDG folders a
// temporary folder and the keychain a private D-Bus session, and the demo refuses to run outside it.
#include "demomailbox.h"
#include "stopsignals.h"

#include "dovecot/dovecotserver.h"
#include "account/accountsettings.h"
#include "stores/keychainsecretstore.h"
#include "stores/settingsstore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int startTimeoutMs = 10000;
constexpr int stopTimeoutMs = 5000;

int fail(const QString &reason)
{
    QTextStream(stderr) << "quillbox-demo: " << reason << Qt::endl;
    return 1;
}

// What Quillbox finds at start: the server, the account and a remembered password, which lies in
// the keychain as Quillbox itself keeps it.
std::optional<QString> writeProfile(const DovecotServer &server)
{
    SettingsStore store;
    KeychainSecretStore secrets(QStringLiteral("Quillbox"));
    AccountSettings settings(store, secrets);
    modQuillbox account;
    account.Server = QStringLiteral("127.0.0.1:%1").arg(server.port());
    account.ID = server.user();
    account.PW = server.password();
    account.PersistPW = 1;
    AccountSettings::Notices notices;
    if (!settings.save(account, notices) || !notices.isEmpty())
        return notices.join(u'\n');
    return std::nullopt;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: run-with-secret-service.sh " << arguments.value(0)
                            << " QUILLBOX [ARGUMENT...]" << Qt::endl;
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QUILLBOX_SECRET_SESSION"))
        return fail(QStringLiteral("run me through scripts/run-with-secret-service.sh, so that your own "
                                   "settings and keychain stay untouched"));

    StopSignals stopSignals;
    DovecotServer server;
    for (const QByteArray &message : demoMailbox()) {
        if (server.addMessage(message).isEmpty())
            return fail(QStringLiteral("could not fill the demo mailbox"));
    }
    if (!server.start())
        return fail(server.errorString());
    if (const auto problem = writeProfile(server))
        return fail(*problem);
    QTextStream(stdout) << "Demo mailbox: POP3 on 127.0.0.1:" << server.port() << ", account "
                        << server.user() << ", password " << server.password() << Qt::endl
                        << "Dovecot log: " << server.logFilePath() << Qt::endl;

    QProcess quillbox;
    quillbox.setProcessChannelMode(QProcess::ForwardedChannels);
    quillbox.setInputChannelMode(QProcess::ForwardedInputChannel);
    quillbox.setProgram(arguments.at(1));
    quillbox.setArguments(arguments.mid(2));
    // Quillbox goes when the demo goes, however that happens.
    quillbox.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(&quillbox, &QProcess::finished, &app, [](int exitCode, QProcess::ExitStatus status) {
        QCoreApplication::exit(status == QProcess::NormalExit ? exitCode : 1);
    });
    QObject::connect(&stopSignals, &StopSignals::received, &app, [&] {
        quillbox.terminate();
        if (!quillbox.waitForFinished(stopTimeoutMs)) {
            quillbox.kill();
            quillbox.waitForFinished(stopTimeoutMs);
        }
        QCoreApplication::exit(1);
    });
    quillbox.start();
    if (!quillbox.waitForStarted(startTimeoutMs))
        return fail(quillbox.errorString());
    return app.exec();
}
