#pragma once

#include <QByteArray>

#include <gmime/gmime.h>

// GMime, set up once per process by whichever thread asks first, with the options every reader of
// mail here uses: 8-bit text is read as UTF-8, else as Windows-1252, else as Latin-1 (which reads
// any byte).
GMimeParserOptions *gmimeParserOptions();

// Takes over a string that GMime made and frees it.
QByteArray takeGMimeString(char *gmimeString);
