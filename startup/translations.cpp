#include "startup/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <tuple>

Translations::Translations(const QString &program)
{
    const QLocale system;
    // A language without a translation keeps the English texts: a failed load is no error.
    std::ignore = qtTexts.load(system, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    std::ignore = programTexts.load(system, program, QStringLiteral("_"), QStringLiteral(":/i18n"));
}

void Translations::install()
{
    if (!qtTexts.isEmpty())
        QCoreApplication::installTranslator(&qtTexts);
    if (!programTexts.isEmpty())
        QCoreApplication::installTranslator(&programTexts);
}
