#include "startup/commandline.h"

#include "startup/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <tuple>

void readCommandLine(int &argc, char **argv, Translations &translations, const char *description)
{
    const QCoreApplication options(argc, argv);
    translations.install();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", description));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The window system's own options ("-style fusion", "-platform offscreen") are read by the
    // QApplication that comes next: here they are whole words, not bundles of one-letter options,
    // and unknown options are no error.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::ignore = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(version))
        parser.showVersion();
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp();
}
