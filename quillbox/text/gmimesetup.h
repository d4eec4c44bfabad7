#pragma once

#include <QByteArray>

#include <optional>

#include <gmime/gmime.h>

// GMime, set up once per process by whichever thread asks first, with the options every reader of
// mail here uses: 8-bit text is read as UTF-8, else as Windows-1252, else as Latin-1 (which reads
// any byte).
GMimeParserOptions *gmimeParserOptions();

// The system's name for a charset that mail names, when the system can convert it to UTF-8;
// nothing for one it does not know. GMime turns the names that mail uses into the system's, but its
// own converter would take a name it does not know ("x-unknown", say) for the locale's charset, so
// the system is asked itself.
std::optional<QByteArray> systemCharset(const QByteArray &mailName);

// Takes over a string that GMime made and frees it.
QByteArray takeGMimeString(char *gmimeString);
