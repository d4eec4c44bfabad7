#include "mailbox/messageentry.h"

#include <limits>

namespace {
// A field is kept within a bound when it is read (HeaderField::keptLimit), so all of them fit the
// offsets; this keeps them in bounds whatever comes.
QByteArray bounded(const QString &field, qsizetype room)
{
    QByteArray text = field.toUtf8();
    if (text.size() > room)
        text.truncate(room);
    return text;
}
}

void MessageEntry::setFields(const QString &from, const QString &subject, const QString &date,
                             const QString &address)
{
    constexpr qsizetype room = std::numeric_limits<quint16>::max() / 4;
    const QByteArray parts[] = {bounded(from, room), bounded(subject, room), bounded(date, room),
                                bounded(address, room)};
    qsizetype total = 0;
    for (const QByteArray &part : parts)
        total += part.size();
    // One block of the exact size, made at once: the entry outlives everything read around it, and
    // a block grown and then shrunk piece by piece leaves gaps between the entries of a long
    // listing that nothing else fits into (a quarter of what a listing cost).
    fields = QByteArray();
    fields.reserve(total);
    for (const QByteArray &part : parts)
        fields += part;
    fromEnd = quint16(parts[0].size());
    subjectEnd = quint16(fromEnd + parts[1].size());
    dateEnd = quint16(subjectEnd + parts[2].size());
}
