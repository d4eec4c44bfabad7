#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes bytes with the system's 8-bit codec (UTF-8 on Linux and macOS), every byte in order:
// nothing is dropped or skipped, a leading byte-order mark included. Each byte that does not belong
// to a valid sequence (every byte from 128 up, standing alone) becomes one U+FFFD.
QString textFromSystemCodePage(QByteArrayView bytes);
