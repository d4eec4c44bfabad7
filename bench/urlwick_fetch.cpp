// The Urlwick side of the fetch benchmark that bench/run drives: FetchURL of one URL, timed until
// DocReceived hands over the document as text. Prints one line of JSON.
#include "control/urlwick.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {
// The fetch gets five minutes (300000 ms); after that the single-shot timer below ends the program
// with 1.
constexpr int fetchLimitMs = 300000;
// Passed to FetchURL and compared in DocReceived: a document under any other handle is printed to
// stderr as a failure.
const QString handle = QStringLiteral("bench");
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times Urlwick's FetchURL until DocReceived."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("The document to fetch."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    Urlwick control;
    control.initNew();
    QElapsedTimer clock;
    qsizetype characters = -1;
    QObject::connect(&control, &Urlwick::DocReceived, &app,
                     [&](const QString &document, const QString &hURL) {
        if (hURL != handle) {
            std::fprintf(stderr, "urlwick_fetch: %s: %s\n", qPrintable(hURL), qPrintable(document));
            QCoreApplication::exit(1);
            return;
        }
        characters = document.size();
        QCoreApplication::quit();
    });
    // Armed before the clock starts, so the limit also covers FetchURL itself; exec then returns
    // 1.
    QTimer::singleShot(fetchLimitMs, &app, [] {
        std::fprintf(stderr, "urlwick_fetch: no DocReceived in time\n");
        QCoreApplication::exit(1);
    });

    // Started just before FetchURL, so fetch_s spans the request up to the text handed over.
    clock.start();
    const Result<qint32> started = control.FetchURL(parser.positionalArguments().constFirst(), handle);
    // A refused fetch ends here, before the event loop ever runs.
    if (!started) {
        std::fprintf(stderr, "urlwick_fetch: %s\n", qPrintable(started.error().description));
        return 1;
    }
    // Zero only through quit() after characters is set, so chars is never printed as -1.
    if (QCoreApplication::exec() != 0)
        return 1;
    const QJsonObject result{{QStringLiteral("fetch_s"), double(clock.nsecsElapsed()) / 1e9},
                             {QStringLiteral("chars"), characters}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
