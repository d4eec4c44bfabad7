#pragma once

#include <QByteArrayView>
#include <QString>

// The text of an unfolded header value (headerfields.h), before it is made fit for one line.

// 8-bit text, read as UTF-8 when it is valid UTF-8, else as Windows-1252 (Latin-1 for the few
// bytes that Windows-1252 leaves undefined). A NUL is kept as a character and ends nothing.
QString eightBitText(QByteArrayView text);

// The value with its RFC 2047 encoded words decoded, the text around them read as eightBitText()
// does. Words with nothing but white space between them are joined (RFC 2047 section 6.2), and
// the bytes of joined words in one charset are converted together, since mail programs cut a word
// inside a character. A word in a charset the system cannot convert, or whose text is not valid B
// or Q, is left as it stands.
QString decodedText(QByteArrayView value);
