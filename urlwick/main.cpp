#include "window/frmurlwick.h"

#include "startup/commandline.h"
#include "startup/translations.h"

#include "urlwick_version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QString::fromUtf8(VersionRecord::ProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(VersionRecord::ShownVersion));
    Translations translations(QStringLiteral("urlwick"));
    readCommandLine(argc, argv, translations,
                    QT_TRANSLATE_NOOP("main", "Fetches a document from a URL in the background and shows it."));

    QApplication app(argc, argv);
    translations.install();
    // The desktop entry and the icon installed with the program; the icon built in where the theme
    // has none (a program run from the build folder).
    QApplication::setDesktopFileName(QStringLiteral("org.quillbox.Urlwick"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.quillbox.Urlwick"),
                                                 QIcon(QStringLiteral(":/icons/org.quillbox.Urlwick.svg"))));
    frmUrlwick window;
    window.show();
    return QApplication::exec();
}
