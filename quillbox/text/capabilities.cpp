/*
 * Splits a CAPA reply at each LF, skips its status line, drops a trailing CR from each line and
 * stops at the lone dot or the end of the reply, setting a flag for each name it knows.
 */
#include "text/capabilities.h"

#include <QByteArray>

Capabilities parseCapabilities(QByteArrayView capaReply)
{
    Capabilities offered;
    qsizetype start = capaReply.indexOf('\n');   // past the status line
    while (start >= 0 && start + 1 < capaReply.size()) {
        ++start;
        qsizetype end = capaReply.indexOf('\n', start);
        if (end < 0)
            end = capaReply.size();
        QByteArrayView line = capaReply.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == ".")
            break;
        const qsizetype blank = line.indexOf(' ');
        // The name is the line up to its first blank, uppercased: "pipelining 5" gives
        // "PIPELINING"; a line without a blank is all name.
        const QByteArray name = line.first(blank < 0 ? line.size() : blank).toByteArray().toUpper();
        if (name == "STLS")
            offered.stls = true;
        else if (name == "PIPELINING")
            offered.pipelining = true;
        else if (name == "UIDL")
            offered.uidl = true;
        start = end;
    }
    return offered;
}
