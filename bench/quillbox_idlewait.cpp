// How much processor time Quillbox uses while it waits for a server that does not answer: the
// server accepts the connection and never sends its greeting, and the window waits out its reply
// time limit. Prints the wall and processor seconds of that wait as one JSON line.
#include "processmeasures.h"
#include "stores/settingsstore.h"
#include "support/memorysecretstore.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"
#include "account/modquillbox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("How long to wait (default 5)."),
                                           QStringLiteral("seconds"), QStringLiteral("5"));
    parser.addOption(secondsOption);
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());

    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost))
        return 1;
    QList<QTcpSocket *> held;   // accepted and never answered
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *client = silent.nextPendingConnection())
            held.append(client);
    });

    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("Quillbox.ini")));
    store.SaveSetting(QStringLiteral("Server"), QStringLiteral("Address"),
                      QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    store.SaveSetting(QStringLiteral("User"), QStringLiteral("ID"), QStringLiteral("nobody"));
    store.SaveSetting(QStringLiteral("User"), QStringLiteral("PersistPW"), QStringLiteral("1"));
    if (store.Flush())
        return 1;
    MemorySecretStore secrets;
    secrets.secrets.insert(QStringLiteral("PW"), QStringLiteral("unused"));
    QuillboxApp quillbox(store, secrets);
    frmQuillbox &window = quillbox.window();
    quillbox.mailbox().setReplyTimeout(seconds * 1000);
    window.show();

    QElapsedTimer clock;
    clock.start();
    const double processorAtStart = processorSeconds();
    window.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->click();
    // The Connect ends once the time limit has passed.
    if (!QTest::qWaitFor([&quillbox] { return !quillbox.mailbox().isBusy(); }, (seconds + 10) * 1000))
        return 1;
    const QJsonObject result{{QStringLiteral("wait_s"), double(clock.nsecsElapsed()) / 1e9},
                             {QStringLiteral("cpu_s"), processorSeconds() - processorAtStart},
                             {QStringLiteral("connections"), held.size()}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
