#include "mailbox/newbysize.h"

qsizetype messagesKnownBySize(const QList<qint32> &before, const QList<qint32> &now)
{
    qsizetype known = 0;
    qsizetype next = 0;   // in `before`: where the search for the next match starts
    while (known < now.size()) {
        while (next < before.size() && before[next] != now[known])
            ++next;
        if (next == before.size())
            break;
        ++next;
        ++known;
    }
    return known;
}
