#include "text/headerfields.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the line that starts at `from` ends: at its LF, or at the end of the reply.
qsizetype endOfLine(QByteArrayView reply, qsizetype from)
{
    const qsizetype lineFeed = reply.indexOf('\n', from);
    return lineFeed < 0 ? reply.size() : lineFeed;
}

// The length of "name:" when the line starts with it, in any case; 0 when it does not.
qsizetype nameAndColon(QByteArrayView line, QByteArrayView name)
{
    const bool starts = line.size() > name.size() && line[name.size()] == ':'
                        && line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
    return starts ? name.size() + 1 : 0;
}

} // namespace

QList<std::optional<QByteArrayView>> topmostFields(QByteArrayView topReply, const QList<QByteArrayView> &names)
{
    QList<std::optional<QByteArrayView>> values(names.size());
    const qsizetype statusEnd = topReply.indexOf('\n');
    if (statusEnd < 0)
        return values;

    qsizetype missing = names.size();
    qsizetype lineStart = statusEnd + 1;
    while (missing > 0 && lineStart < topReply.size()) {
        const qsizetype lineEnd = endOfLine(topReply, lineStart);
        const QByteArrayView line = topReply.sliced(lineStart, lineEnd - lineStart);
        if (line.isEmpty() || line == "\r")
            break;   // the empty line that ends the header
        qsizetype fieldEnd = lineEnd;
        while (fieldEnd + 1 < topReply.size() && isBlank(topReply[fieldEnd + 1]))
            fieldEnd = endOfLine(topReply, fieldEnd + 1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const qsizetype skip = values[i] ? 0 : nameAndColon(line, names[i]);
            if (skip > 0) {
                values[i] = topReply.sliced(lineStart + skip, fieldEnd - lineStart - skip);
                --missing;
            }
        }
        lineStart = fieldEnd + 1;
    }
    return values;
}

QByteArray unfolded(QByteArrayView folded)
{
    QByteArray value = folded.toByteArray().replace("\r\n", "").replace('\n', "");
    while (!value.isEmpty() && (isBlank(value.back()) || value.back() == '\r'))
        value.chop(1);
    return value;
}
