#pragma once

#include <QByteArrayView>
#include <QString>

// The message for a person to read, as one text for the body box. `message` as storedMessage()
// gives it. First a short header: "From:", "To:", "Cc:", "Date:", "Subject:", those the message
// has, one line each, decoded, with control characters shown as symbols and bidirectional
// controls dropped (oneLineField()); then an empty line and the message's text (readMessageContent()
// chooses it and reads its first MaximumTextBytes; HTML becomes text with plainTextFromHtml(),
// loading nothing, each link followed by where it leads); then, when there are any, the
// attachments, one line each: name, type and decoded size, a forwarded message by its subject.
// Line ends are LF. Time and memory are bounded by MaximumTextBytes and the size of the message,
// whatever it holds.
//
// A note in square brackets before the text says when what is shown is not simply the text:
// the bytes are not a mail message (no header) and are shown as text; the text names a charset the
// system does not know and is read as UTF-8, else Windows-1252; its base64 was damaged and what
// could be read is shown. A note after the text says where it stops when it goes on past
// MaximumTextBytes. "(no text)" stands for a message without a text part or with an empty one.
// The labels are translated (context "ReadableView"); sizes are written by QLocale().
//
// Needs a QGuiApplication: HTML is read by QTextDocument.
QString readableView(QByteArrayView message);
