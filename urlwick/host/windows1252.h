#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// Windows-1252, one character per byte: Latin-1 with printable characters (€, curly quotes, dashes
// and others) in place of the control characters from 0x80 to 0x9f. Its five unassigned bytes
// (0x81, 0x8d, 0x8f, 0x90, 0x9d) stay the control characters of their number, as the web reads
// them, so no byte is lost.

// Writes the text of the bytes from `out` on and returns the end of it: one character a byte.
QChar *windows1252ToUtf16(QChar *out, QByteArrayView bytes);

// Turns the text of valid UTF-8 bytes into the text of the same bytes read as Windows-1252, in
// place: the text grows to one character a byte and is rewritten from its end, so that the bytes
// are never held beside it.
void rereadUtf8AsWindows1252(QString &text);
