#include "systemtext.h"

#include <QStringDecoder>

QString textFromSystemCodePage(QByteArrayView bytes)
{
    // Stateless: the whole document is at hand, so a sequence cut short at the end is reported
    // rather than held back for more bytes that will never come.
    QStringDecoder decoder(QStringConverter::System,
                           QStringConverter::Flag::Stateless
                                   | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
