#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What a message holds, read with GMime from the message as the server holds it (storedMessage()):
// the header fields a reader looks at first, the text to read, and the attachments.

enum class HeaderName { From, To, Cc, Date, Subject };

// How much of the text is read, in bytes after its transfer encoding is undone: what a person
// reads in the readable view, and as much HTML as is turned into text there, in bounded time and
// memory whatever the message holds. The whole message is still there to see and to save.
inline constexpr qsizetype MaximumTextBytes = 1024 * 1024;

struct HeaderValue {
    HeaderName name = HeaderName::From;
    // Unfolded, its RFC 2047 words decoded. Address fields as GMime reads their addresses: a
    // display name with a comma or an angle bracket in it comes quoted, so that it cannot pass for
    // a second address.
    QString value;
};

// The part a person reads: in multipart/alternative the text/plain alternative, else the text/html
// one; elsewhere the first text/plain or text/html part that is not marked as an attachment.
struct MessageText {
    enum class Kind { None, Plain, Html };
    Kind kind = Kind::None;
    // Decoded from its transfer encoding and then from its charset. Text without a charset, or
    // with bytes its charset does not allow (8-bit bytes in "US-ASCII" text, Latin-1 labelled as
    // UTF-8), or in a charset the system does not know, is read as the header is: as UTF-8 when it
    // is valid UTF-8, else as Windows-1252, with Latin-1 for the bytes Windows-1252 leaves out.
    // In a multi-byte charset other than UTF-8, a character cut short at the very end is dropped
    // (the system's converter passes over it). The text ends at a NUL byte, which no mail text
    // may hold, and after its first MaximumTextBytes bytes, less a character cut there.
    QString text;
    bool cut = false;               // the text went on past MaximumTextBytes
    QString unknownCharset;         // the charset the part names, when the system does not know it
    bool damagedEncoding = false;   // base64 with characters outside its alphabet, which were skipped
};

struct Attachment {
    // The file name the mail gives (Content-Disposition "filename", else Content-Type "name"), with
    // RFC 2231 and RFC 2047 undone; empty when it gives none. The sender chose it: safeFileName().
    QString name;
    QString mimeType;               // "type/subtype", in lower case
    // Decoded from its transfer encoding. A forwarded message as the mail carries it, written out
    // again by GMime with CR LF line ends. Empty when only counted (AttachmentBytes::Counted).
    QByteArray content;
    qsizetype size = 0;             // of the content, counted too when it is not kept
    bool damagedEncoding = false;   // base64 with characters outside its alphabet, which were skipped
    bool isForwardedMessage = false;   // message/rfc822
    QString forwardedSubject;          // the forwarded message's subject, decoded; empty for none
};

struct MessageContent {
    // False when the bytes do not begin with a header, so that they are not a mail message: the text
    // is then all of them (up to MaximumTextBytes), read as 8-bit text (see MessageText), and there
    // is nothing else. No
    // bytes at all make an empty message.
    bool isMessage = true;
    QList<HeaderValue> header;   // From, To, Cc, Date, Subject in this order; only those present
    MessageText text;
    QList<Attachment> attachments;   // every other part, in the message's order
};

// Whether the attachments' decoded bytes are kept, for saving them, or only counted, for telling
// their sizes without the memory.
enum class AttachmentBytes { Kept, Counted };

// `message` as storedMessage() gives it; CR LF or LF line ends. A message without MIME structure
// (no Content-Type) is text/plain, as RFC 2045 has it. Parts nested deeper than GMime reads (1024
// levels) are not there. The message is read where it lies, without a copy.
MessageContent readMessageContent(QByteArrayView message, AttachmentBytes attachmentBytes = AttachmentBytes::Kept);
