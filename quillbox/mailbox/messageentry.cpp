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
    fields = bounded(from, room);
    fromEnd = quint16(fields.size());
    fields += bounded(subject, room);
    subjectEnd = quint16(fields.size());
    fields += bounded(date, room);
    dateEnd = quint16(fields.size());
    fields += bounded(address, room);
    fields.squeeze();
}
