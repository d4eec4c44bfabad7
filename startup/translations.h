#pragma once

#include <QString>
#include <QTranslator>

// The system language's translations of Qt's own texts and of the program's, which the program
// carries as resources under ":/i18n" (PROGRAM_de.qm, ...). install() hands them to the current
// application object; they stay in use as long as this object and that application live.
class Translations
{
public:
    explicit Translations(const QString &program);
    void install();

private:
    QTranslator qtTexts;
    QTranslator programTexts;
};
