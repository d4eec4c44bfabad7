/*
 * Strips a RETR reply down to the message: it checks the status line, then copies each line after
 * it, taking off one leading dot, until the closing line or the reply's end.
 */
#include "text/storedmessage.h"

#include "text/statusline.h"

QByteArray storedMessage(QByteArrayView retrReply)
{
    const qsizetype statusEnd = retrReply.indexOf('\n');
    if (statusEnd < 0)
        return {};
    QByteArrayView statusLine = retrReply.first(statusEnd);
    // Without this, "+OK" followed by a CR would read as neither, since the byte after the word is
    // not a blank.
    if (statusLine.endsWith('\r'))
        statusLine.chop(1);
    if (statusKind(statusLine) != StatusKind::Ok)
        return {};

    QByteArray message;
    message.reserve(retrReply.size() - statusEnd);
    qsizetype lineStart = statusEnd + 1;
    while (lineStart < retrReply.size()) {
        const qsizetype lineFeed = retrReply.indexOf('\n', lineStart);
        const qsizetype nextLine = lineFeed < 0 ? retrReply.size() : lineFeed + 1;
        QByteArrayView line = retrReply.sliced(lineStart, nextLine - lineStart);
        if (line == ".\r\n" || line == ".\n")
            break;   // the closing line
        if (lineFeed < 0 && (line == "." || line == ".\r"))
            break;   // the reply was cut at a dot that adds no text, closing line or not
        // ".." becomes "." and "..x" becomes ".x"; only the first dot is removed.
        if (line.startsWith('.'))
            line = line.sliced(1);
        message += line;
        lineStart = nextLine;
    }
    return message;
}
