#include "platform/keychainsecretstore.h"
#include "platform/settingsstore.h"
#include "window/frmquillbox.h"
#include "window/modquillbox.h"

#include "quillbox_version.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(VersionRecord::ProductName));
    QApplication::setApplicationDisplayName(QLatin1String(VersionRecord::ProductName));
    QApplication::setApplicationVersion(QLatin1String(VersionRecord::ShownVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(VersionRecord::Comments));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    modQuillbox settings;
    SettingsStore store;
    KeychainSecretStore secrets(QStringLiteral("Quillbox"));
    frmQuillbox window(settings, store, secrets);
    window.show();
    return app.exec();
}
