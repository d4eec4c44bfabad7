/*
 * Keeps the listed messages by number in rows, with row 0 a placeholder so that index equals
 * message number; every loop and range check starts at 1. Unique ids are not copied per message.
 * takeUniqueIds keeps the whole UIDL reply and stores views into it, so uidlReply must stay
 * unchanged while idsByNumber is used. doubtAbout judges an id by whether it is present, well
 * formed and unrepeated.
 */
#include "mailbox/messagetable.h"

#include "text/elide.h"

#include <algorithm>

bool MessageTable::anyMarked() const
{
    return std::any_of(rows.cbegin() + 1, rows.cend(), [](const MessageEntry &entry) { return entry.Deleted; });
}

QList<qint32> MessageTable::marked() const
{
    QList<qint32> numbers;
    for (qint32 n = 1; n < rows.size(); ++n) {
        if (rows[n].Deleted)
            numbers << n;
    }
    return numbers;
}

void MessageTable::clear()
{
    // One empty entry, not none, keeps row 0 in place.
    rows = QVector<MessageEntry>(1);
    uidlReply.clear();
    idsByNumber.clear();
    repeatedIds.clear();
    suspicions.clear();
    headerRefusals.clear();
    fieldsAsSent.clear();
    retrievedMessages.clear();
    emit cleared();
}

// The cap plus one for row 0: a claimed count of 5,000,000 reserves 100,001 rows.
void MessageTable::reserve(qint32 expected)
{
    // A count the server cannot back up reserves little.
    rows.reserve(qMin<qsizetype>(expected, 100000) + 1);
}

QString MessageTable::describe(const QList<qint32> &messages) const
{
    QStringList described;
    for (const qint32 n : messages) {
        const MessageEntry &entry = rows[n];
        const QString subject = entry.HasSubject ? elided(entry.Subject().trimmed(), 80) : tr("no subject");
        described << QStringLiteral("%1 (%2)").arg(n).arg(subject);
    }
    return described.join(QLatin1StringView(", "));
}

void MessageTable::takeUniqueIds(const QByteArray &reply)
{
    uidlReply = reply;
    idsByNumber = QList<QByteArrayView>(rows.size());
    QList<QByteArrayView> given;
    given.reserve(rows.size());
    forEachUniqueId(uidlReply, [this, &given](qint32 n, QByteArrayView id) {
        // contains keeps the index within idsByNumber, which is sized to rows; numbers outside the
        // table get no view, but their ids still count toward repeats.
        if (contains(n))
            idsByNumber[n] = id;
        given << id;
    });
    repeatedIds = repeatedAmong(std::move(given));
}

QByteArray MessageTable::uniqueIdOf(qint32 n) const
{
    return n >= 0 && n < idsByNumber.size() ? idsByNumber[n].toByteArray() : QByteArray();
}

UniqueIds::Doubt MessageTable::doubtAbout(qint32 n) const
{
    const QByteArray id = uniqueIdOf(n);
    if (id.isEmpty())
        return UniqueIds::Doubt::Missing;
    if (!isWellFormedUniqueId(id))
        return UniqueIds::Doubt::Malformed;
    if (repeatedIds.contains(id))
        return UniqueIds::Doubt::Repeated;
    return UniqueIds::Doubt::None;
}
