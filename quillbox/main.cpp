#include "app/quillboxapp.h"
#include "stores/keychainsecretstore.h"
#include "stores/settingsstore.h"

#include "startup/commandline.h"
#include "startup/translations.h"

#include "quillbox_version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QLatin1String(VersionRecord::ProductName));
    QApplication::setApplicationVersion(QLatin1String(VersionRecord::ShownVersion));
    Translations translations(QStringLiteral("quillbox"));
    readCommandLine(argc, argv, translations,
                    QT_TRANSLATE_NOOP("main", "Manages the messages of a POP3 mailbox on its server."));

    QApplication app(argc, argv);
    translations.install();
    // The desktop entry and the icon installed with the program; the icon built in where the theme
    // has none (a program run from the build folder).
    QApplication::setDesktopFileName(QStringLiteral("org.quillbox.Quillbox"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quillbox.Quillbox"),
                                                 QIcon(QStringLiteral(":/icons/org.quillbox.Quillbox.svg"))));

    SettingsStore store;
    KeychainSecretStore secrets(QStringLiteral("Quillbox"));
    QuillboxApp quillbox(store, secrets);
    quillbox.window().show();
    return app.exec();
}
