#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The value of the charset parameter of a Content-Type header, such as "iso-8859-1" from
// `text/plain; Charset="iso-8859-1"`: the parameter's name in any case, the value without its
// quotes and escapes, blanks around either ignored. Empty when there is none. A semicolon or a
// look-alike name inside another parameter's quoted value does not count.
QByteArray charsetParameter(QByteArrayView contentType);
