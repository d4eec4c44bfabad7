/*
 * Turns a message's bytes into one text for a person to read. readableView() reads the message
 * with readMessageContent(), counting attachment bytes rather than keeping them, then joins with
 * LF the header lines, the notes on how the text was read, the text itself and one line per
 * attachment. Every value taken from the message except the text goes through oneLineField()
 * before it becomes part of a line; only the text keeps its line breaks.
 */
#include "message/readableview.h"

#include "message/htmltext.h"
#include "message/messagecontent.h"
#include "text/oneline.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace {

QString labelOf(HeaderName name)
{
    switch (name) {
    case HeaderName::From:
        return QCoreApplication::translate("ReadableView", "From:");
    case HeaderName::To:
        return QCoreApplication::translate("ReadableView", "To:");
    case HeaderName::Cc:
        return QCoreApplication::translate("ReadableView", "Cc:");
    case HeaderName::Date:
        return QCoreApplication::translate("ReadableView", "Date:");
    case HeaderName::Subject:
        return QCoreApplication::translate("ReadableView", "Subject:");
    }
    // Reached only for a value outside the enumeration, which then gets an empty label.
    return {};
}

QStringList headerLines(const QList<HeaderValue> &header)
{
    QStringList lines;
    for (const HeaderValue &field : header) {
        const QString value = oneLineField(field.value);
        // A field that is blank after oneLineField() gives the bare label, "Subject:" rather than
        // "Subject: ".
        lines.append(value.isEmpty() ? labelOf(field.name) : labelOf(field.name) + u' ' + value);
    }
    return lines;
}

QStringList notesOn(const MessageContent &content)
{
    QStringList notes;
    if (!content.isMessage) {
        notes.append(QCoreApplication::translate(
            "ReadableView", "[This is not a mail message: it has no header. It is shown as plain text.]"));
    }
    if (!content.text.unknownCharset.isEmpty()) {
        notes.append(QCoreApplication::translate("ReadableView",
                                                 "[The text is in the character set \"%1\", which this "
                                                 "system does not know. It is shown as UTF-8, or as "
                                                 "Windows-1252 where it is not valid UTF-8.]")
                         .arg(oneLineField(content.text.unknownCharset)));
    }
    if (content.text.damagedEncoding) {
        notes.append(QCoreApplication::translate(
            "ReadableView", "[The text's base64 encoding is damaged. What could be read of it is shown.]"));
    }
    return notes;
}

QString textOf(const MessageText &text)
{
    QString shown = text.kind == MessageText::Kind::Html ? plainTextFromHtml(text.text) : text.text;
    // CR LF must become one LF before lone CRs are turned into LFs; in the other order "a\r\nb"
    // would become "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    // Trailing line breaks go so that the cut note, or the blank line before the attachments,
    // follows the text directly.
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    // Text of blanks only, such as HTML that renders to nothing, counts as no text.
    if (shown.trimmed().isEmpty())
        shown = QCoreApplication::translate("ReadableView", "(no text)");
    if (text.cut) {
        shown += u'\n';
        // With no decimals, MaximumTextBytes (1024 * 1024) is written as "1 MiB" in an English
        // locale.
        shown += QCoreApplication::translate("ReadableView",
                                             "[The text goes on: the readable view shows its first %1 only. Turn "
                                             "Readable off to see the whole message as it came.]")
                     .arg(QLocale().formattedDataSize(MaximumTextBytes, 0));
    }
    return shown;
}

QString attachmentLine(const Attachment &attachment)
{
    QString name;
    if (attachment.isForwardedMessage) {
        name = attachment.forwardedSubject.isEmpty()
            ? QCoreApplication::translate("ReadableView", "Forwarded message")
            : QCoreApplication::translate("ReadableView", "Forwarded message \"%1\"")
                  .arg(oneLineField(attachment.forwardedSubject));
    } else {
        name = attachment.name.isEmpty() ? QCoreApplication::translate("ReadableView", "(no name)")
                                         : oneLineField(attachment.name);
    }
    const QString size = QLocale().formattedDataSize(attachment.size);
    const QString line = attachment.damagedEncoding
        ? QCoreApplication::translate("ReadableView", "%1 (%2, %3, encoding damaged)")
        : QCoreApplication::translate("ReadableView", "%1 (%2, %3)");
    // The two blanks indent each line under "Attachments:"; with name, type and size in that
    // order, e.g. "  report.pdf (application/pdf, 1.20 MiB)".
    return QStringLiteral("  ") + line.arg(name, oneLineField(attachment.mimeType), size);
}

} // namespace

QString readableView(QByteArrayView message)
{
    // Attachments are only counted, so memory does not grow with their size.
    const MessageContent content = readMessageContent(message, AttachmentBytes::Counted);
    QStringList lines = headerLines(content.header);
    // The blank line before the text comes only after a header; bytes that are not a message begin
    // with their note.
    if (!lines.isEmpty())
        lines.append(QString());
    lines += notesOn(content);
    lines.append(textOf(content.text));
    if (!content.attachments.isEmpty()) {
        lines.append(QString());
        lines.append(QCoreApplication::translate("ReadableView", "Attachments:"));
        for (const Attachment &attachment : content.attachments)
            lines.append(attachmentLine(attachment));
    }
    return lines.join(u'\n');
}
