#include "startup/commandline.h"

#include "startup/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

void readCommandLine(int &argc, char **argv, Translations &translations, const char *description)
{
    const QCoreApplication options(argc, argv);
    translations.install();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(options);
}
