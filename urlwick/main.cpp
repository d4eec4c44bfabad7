#include "window/frmurlwick.h"

#include "urlwick_version.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QString::fromUtf8(VersionRecord::ProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(VersionRecord::ShownVersion));

    // The options are read under a display-less application first, so --version and --help
    // also work where there is no display.
    {
        QCoreApplication options(argc, argv);
        QCommandLineParser parser;
        parser.setApplicationDescription(QString::fromUtf8(VersionRecord::FileDescription));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.process(options);
    }

    QApplication app(argc, argv);
    frmUrlwick window;
    window.show();
    return QApplication::exec();
}
