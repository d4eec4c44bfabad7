// One background check of a watched account, as the watcher makes it, then (with --idle-seconds)
// the watcher left alone until its next check is due: the check's time and what it found, and the
// processor time and peak memory of the idle watcher. Prints one JSON line. The account's settings
// and seen ids live in --folder, so that runs one after the other see what the runs before saw.
#include "processmeasures.h"
#include "support/memorysecretstore.h"

#include "account/accounts.h"
#include "stores/settingsstore.h"
#include "watch/mailwatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The server's port on 127.0.0.1."),
                                  QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The account."), QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Its password."),
                                      QStringLiteral("password"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Where settings and seen ids are kept."),
                                    QStringLiteral("folder"));
    const QCommandLineOption idle(QStringLiteral("idle-seconds"),
                                  QStringLiteral("How long to leave the watcher alone after the check (default 0)."),
                                  QStringLiteral("seconds"), QStringLiteral("0"));
    parser.addOptions({port, user, password, folder, idle});
    parser.process(app);

    SettingsStore store(QDir(parser.value(folder)).filePath(QStringLiteral("Quillbox.ini")));
    MemorySecretStore secrets;
    Accounts accounts(store, secrets);
    Account account;
    account.key = accounts.keys().first();
    account.login = {QStringLiteral("127.0.0.1:%1").arg(parser.value(port)), parser.value(user),
                     parser.value(password), true, 0};
    account.watched = true;

    MailWatcher watcher(accounts);
    qsizetype found = -1;
    QString failure;
    bool checked = false;
    QObject::connect(&watcher, &MailWatcher::newMail, [&found](const QString &, const QList<NewMessage> &messages) {
        found = messages.size();
    });
    QObject::connect(&watcher, &MailWatcher::checked, [&checked](const QString &) { checked = true; });
    QObject::connect(&watcher, &MailWatcher::checkFailed, [&failure](const QString &, const QString &why) { failure = why; });
    QObject::connect(&watcher, &MailWatcher::needsAttention, [&failure](const QString &, const QString &why) { failure = why; });

    // Waits in the event loop, as the program does: QTest's waits poll, which a measure of
    // idleness would count.
    QEventLoop loop;
    QObject::connect(&watcher, &MailWatcher::checked, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &MailWatcher::checkFailed, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &MailWatcher::needsAttention, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    watcher.setAccounts({account});
    loop.exec();
    if (!checked) {
        std::fprintf(stderr, "the check did not go through: %s\n", qPrintable(failure));
        return 1;
    }
    QJsonObject result{{QStringLiteral("check_s"), double(clock.nsecsElapsed()) / 1e9},
                       {QStringLiteral("new"), qMax<qsizetype>(found, 0)}};

    if (const int seconds = parser.value(idle).toInt(); seconds > 0) {
        const double before = processorSeconds();
        QElapsedTimer idleClock;
        idleClock.start();
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        result.insert(QStringLiteral("idle_s"), double(idleClock.nsecsElapsed()) / 1e9);
        result.insert(QStringLiteral("idle_cpu_s"), processorSeconds() - before);
    }
    result.insert(QStringLiteral("peak_kb"), peakKilobytes());
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
