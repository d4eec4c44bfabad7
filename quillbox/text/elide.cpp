/*
 * Keeps the first limit UTF-16 units, one fewer when that would split a surrogate pair, then adds
 * an ellipsis.
 */
#include "text/elide.h"

QString elided(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}
