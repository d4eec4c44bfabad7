#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <memory>

// Decodes a document's bytes into text as they arrive, in pieces cut anywhere, even inside a
// character: wherever the pieces were cut, the text is the same as that of all the bytes at once.
// What the bytes are read as, first rule first:
// - A byte-order mark at the start (UTF-8, UTF-16BE, UTF-16LE) names the charset, whatever the
//   document declares; the mark is not part of the text.
// - Declared UTF-8: each byte that belongs to no valid sequence becomes one U+FFFD.
// - Declared ISO-8859-1, US-ASCII or Windows-1252: Windows-1252, as the web reads all three, so
//   the characters of 0x80 to 0x9f are the printable ones meant.
// - Any other charset that Qt can convert (windows-1251, Shift_JIS, UTF-16, ...): Qt's decoder
//   for it, a character it cannot read as U+FFFD (or U+001A, in a few multi-byte charsets).
// - No charset, or one that Qt does not know: UTF-8 while every byte is valid UTF-8; the whole
//   document as Windows-1252 once one is not.
// In UTF-8 and Windows-1252 every byte shows in the text, in order, and a character cut short at
// the end is shown rather than held back for bytes that will never come.
class SystemTextDecoder
{
public:
    SystemTextDecoder();
    ~SystemTextDecoder();

    // The charset the document declares, as its Content-Type names it; empty for none. Declared
    // before its first byte arrives, it holds for every document until declared again.
    void declareCharset(QByteArrayView charset);
    // Makes room for the text of this many bytes, so that it is not moved while it grows.
    void reserveFor(qsizetype byteCount);
    void append(QByteArrayView bytes);
    // The text of everything appended. The decoder is empty again afterwards: the next bytes
    // begin a new document.
    QString takeText();

private:
    // Undecided until the first bytes show whether a byte-order mark begins the document.
    enum class Reading { Undecided, Utf8, Utf8OrWindows1252, Windows1252, Declared };

    void begin(QByteArrayView start);
    void decodeNext(QByteArrayView bytes);
    void appendUtf8(QByteArrayView bytes);
    void decodeUtf8(QByteArrayView bytes);
    void appendWindows1252(QByteArrayView bytes);
    void decodeWith(QStringDecoder &decoder, QByteArrayView bytes);

    QByteArray charset;
    Reading declared = Reading::Utf8OrWindows1252;
    Reading reading = Reading::Undecided;
    QStringDecoder utf8;
    // Qt's decoder of another charset keeps its own address in the converter it opened, so it is
    // made in place and never moves.
    std::unique_ptr<QStringDecoder> other;
    QString text;
    // Bytes not decoded yet: the start of what may be a byte-order mark, or the start of a UTF-8
    // character whose other bytes have not arrived.
    QByteArray held;
};
