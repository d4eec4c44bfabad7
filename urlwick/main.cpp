#include "window/frmurlwick.h"

#include "urlwick_version.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QString::fromUtf8(VersionRecord::ProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(VersionRecord::ShownVersion));

    // The options are read before the application opens a display, so --version and --help
    // also work where there is none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(VersionRecord::FileDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(arguments);

    QApplication app(argc, argv);
    frmUrlwick window;
    window.show();
    return QApplication::exec();
}
