// The Quillbox side of the benchmark that bench/run drives: the real window, offscreen, against the
// POP3 server on 127.0.0.1 that bench/run started. Measures the time from pressing Connect until the
// list holds every subject, the time from double-clicking the last (big) message until its body is
// shown, and the process's peak memory. Prints one line of JSON.
#include "processmeasures.h"
#include "stores/settingsstore.h"
#include "platform/textview.h"
#include "support/memorysecretstore.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"
#include "account/modquillbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int stepLimitMs = 300000;
constexpr int dialogCheckMs = 200;
// How often a wait looks again on its own: while listing, only for a connection that ended; for
// the body, also whether it is shown, which no signal tells, so often enough not to blur the time.
constexpr int listingCheckMs = 100;
constexpr int bodyCheckMs = 2;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "quillbox_bench: %s\n", qPrintable(why));
    std::fflush(stderr);
    // Also from inside the window's waits and modal loops, where returning would not end anything.
    std::_Exit(1);
}

template<typename Control>
Control *control(const QWidget &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        fail(QStringLiteral("the window has no %1").arg(QLatin1String(name)));
    return found;
}

// Runs the event loop until done() holds, looking again whenever `signal` fires and every
// `checkMs`; false when the connection has ended without it (Connect is enabled again) or the
// limit passes first. The window may do all its work inside the click, so both are asked first.
template<typename Sender, typename Signal>
bool waitUntil(Sender *sender, Signal signal, const std::function<bool()> &done, const QPushButton *connect,
               int checkMs)
{
    if (done())
        return true;
    QEventLoop loop;
    // Queued: whoever else hears the signal has done its part before it is looked at.
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    }, Qt::QueuedConnection);
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, &loop, [&] {
        if (done() || connect->isEnabled())
            loop.quit();
    });
    ended.start(checkMs);
    QTimer::singleShot(stepLimitMs, &loop, &QEventLoop::quit);
    if (!connect->isEnabled())
        loop.exec();
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times Quillbox's header listing and body retrieval."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("POP3 port on 127.0.0.1."),
                                        QStringLiteral("port"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Account name."),
                                        QStringLiteral("name"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Password."),
                                            QStringLiteral("password"));
    const QCommandLineOption messagesOption(QStringLiteral("messages"),
                                            QStringLiteral("How many messages the mailbox holds."),
                                            QStringLiteral("count"));
    parser.addOptions({portOption, userOption, passwordOption, messagesOption});
    parser.process(app);
    const int expected = parser.value(messagesOption).toInt();
    if (expected < 1 || parser.value(portOption).isEmpty())
        fail(QStringLiteral("--port and --messages are needed"));

    // A message box would wait for a person: it means something went wrong, so say what and stop.
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, &app, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            fail(QStringLiteral("message box: %1").arg(box->text()));
        if (QApplication::activeModalWidget())
            fail(QStringLiteral("a modal window opened"));
    });
    dialogWatch.start(dialogCheckMs);

    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        fail(QStringLiteral("no temporary folder for the settings"));
    SettingsStore store(settingsFolder.filePath(QStringLiteral("Quillbox.ini")));
    MemorySecretStore secrets;
    QuillboxApp quillbox(store, secrets);
    frmQuillbox &window = quillbox.window();
    window.show();

    // The account goes in as a person would enter it: on the Settings page, then Save.
    control<QLineEdit>(window, "txtServer")->setText(QStringLiteral("127.0.0.1:") + parser.value(portOption));
    control<QLineEdit>(window, "txtID")->setText(parser.value(userOption));
    control<QLineEdit>(window, "txtPW")->setText(parser.value(passwordOption));
    control<QCheckBox>(window, "chkPersistPW")->setChecked(true);
    control<QPushButton>(window, "cmdSave")->click();

    auto *list = control<QAbstractItemView>(window, "lstHeaders");
    const auto rows = [list] { return list->model()->rowCount(); };
    auto *output = control<TextView>(window, "txtOutput");
    auto *connect = control<QPushButton>(window, "cmdConnect");
    auto *log = control<TextView>(window, "txtStatus");
    QElapsedTimer clock;
    const qint64 peakAtStart = peakKilobytes();

    const double processorAtConnect = processorSeconds();
    clock.start();
    connect->click();
    const bool listed = waitUntil(list->model(), &QAbstractItemModel::rowsInserted,
                                  [&] { return rows() >= expected; }, connect, listingCheckMs);
    const double headersSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double headersProcessorSeconds = processorSeconds() - processorAtConnect;
    if (!listed)
        fail(QStringLiteral("the list holds %1 of %2 subjects; status log: %3")
                 .arg(rows())
                 .arg(expected)
                 .arg(log->toPlainText()));
    const qint64 peakAfterListing = peakKilobytes();
    // The unique ids come after the last header; a double-click before they are in is not taken.
    if (!waitUntil(&quillbox.mailbox(), &Mailbox::idle, [&] { return !quillbox.mailbox().isBusy(); }, connect,
                   listingCheckMs))
        fail(QStringLiteral("the listing did not end; status log: %1").arg(log->toPlainText()));

    // Select the big message as a person would, then time the double-click alone.
    const QModelIndex big = list->model()->index(expected - 1, 0);
    list->scrollTo(big);
    const QPoint where = list->visualRect(big).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
    if (list->currentIndex().row() != expected - 1)
        fail(QStringLiteral("clicking the last subject did not select it"));
    QTest::qWait(QApplication::doubleClickInterval() + 50);   // the next click is a new one
    clock.restart();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
    // The text view hands out its text shared, without copying 50 MB, which would spoil the peak.
    const bool shown = waitUntil(&quillbox.mailbox(), &Mailbox::idle,
                                 [&] { return !output->toPlainText().isEmpty(); }, connect, bodyCheckMs);
    const double bodySeconds = double(clock.nsecsElapsed()) / 1e9;
    if (!shown)
        fail(QStringLiteral("the body was not shown; status log: %1").arg(log->toPlainText()));
    const qint64 peak = peakKilobytes();
    const qsizetype bodyCharacters = output->toPlainText().size();

    control<QPushButton>(window, "cmdDC")->click();

    const QJsonObject result{{QStringLiteral("headers_s"), headersSeconds},
                             {QStringLiteral("count"), rows()},
                             {QStringLiteral("body_s"), bodySeconds},
                             {QStringLiteral("body_chars"), bodyCharacters},
                             {QStringLiteral("peak_start_kb"), peakAtStart},
                             {QStringLiteral("peak_listing_kb"), peakAfterListing},
                             {QStringLiteral("peak_kb"), peak},
                             {QStringLiteral("headers_cpu_s"), headersProcessorSeconds}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
