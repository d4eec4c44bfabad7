#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Decodes bytes with the system's 8-bit codec (UTF-8 on Linux and macOS) as they arrive, in
// pieces cut anywhere, even inside a character: every byte in order, nothing dropped or skipped,
// a leading byte-order mark included. Each byte that does not belong to a valid sequence (every
// byte from 128 up, standing alone) becomes one U+FFFD. Wherever the pieces were cut, the text
// is the same as that of all the bytes at once.
class SystemTextDecoder
{
public:
    SystemTextDecoder();

    // Makes room for the text of this many bytes, so that it is not moved while it grows.
    void reserveFor(qsizetype byteCount);
    void append(QByteArrayView bytes);
    // The text of everything appended: a character cut short at the end is reported rather than
    // held back for bytes that will never come. The decoder is empty again afterwards.
    QString takeText();

private:
    void decode(QByteArrayView bytes);

    QStringDecoder decoder;
    QString text;
    // The start of a character whose other bytes have not arrived yet.
    QByteArray unfinished;
};
