#pragma once

#include "text/sender.h"

#include <QByteArrayView>
#include <QString>

// The sender, subject and date of a message, read from the server's reply to "TOP n 1". Both texts
// of a field are for one-line places (the list, the detail boxes, a tool tip): they pass through
// oneLineField() after decoding, so control characters show as symbols, a tab as a blank, bidi
// controls are dropped, and a NUL, raw or inside an encoded word, is shown and never ends a field.

struct HeaderField {
    // Of `shown` and of `raw`, at most this many characters are kept, so that a header of any size
    // costs the list little memory. It is more than the window shows of a field (1,000 characters).
    static constexpr qsizetype keptLimit = 2000;
    // Of a field's bytes no more than this are read: enough for keptLimit characters however mail
    // programs write them (Q-encoded CJK text, the widest, takes about 11 bytes a character), and
    // few enough that a field of megabytes costs no more to read than one of a page. The part read
    // ends at a blank when one is near its end, so that it cuts no encoded word, else where no
    // UTF-8 character is cut.
    static constexpr qsizetype readLimit = 16 * keptLimit;

    bool present = false;   // the header has a line for this field
    // `raw` with its RFC 2047 encoded words decoded, for the window. The white space between two
    // encoded words goes, a fold included, and their texts are joined. A word in a charset the
    // system cannot convert, or whose text is not valid B or Q, is shown as it stands.
    QString shown;
    // Everything after the colon, for a tool tip: its folds undone, its trailing white space
    // dropped, the white space right after the colon kept ("Subject: Hello" gives " Hello").
    // 8-bit text is read as UTF-8 when it is valid UTF-8, else as Windows-1252 (Latin-1 for the
    // few bytes that Windows-1252 leaves undefined).
    QString raw;
    // The field is longer than what is kept: `shown` or `raw` (or both) holds only its first
    // characters, keptLimit at most, a surrogate pair never split.
    bool cut = false;
};

struct MessageHeader {
    HeaderField from;
    HeaderField subject;
    HeaderField date;
    // The From field read for its name and real address; its texts are kept as a field's are.
    Sender sender;
};

// `topReply` is the whole of an accepted reply as received: the status line, which is passed over,
// then the header, whose lines may end in CR LF or LF alone. A field is the first header line that
// starts with its name and a colon, in any case, with the lines that continue it; the header ends
// at the first empty line or at the end of the reply (headerfields.h). The work is linear in the
// reply's size, and what it takes beyond the reply is bounded whatever a field's size.
MessageHeader readMessageHeader(QByteArrayView topReply);
