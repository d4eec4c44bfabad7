#pragma once

#include "mailbox/messageentry.h"
#include "text/replyfields.h"
#include "text/spamverdict.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

// The messages of the mailbox as the last connection listed them, kept from one Connect to the
// next: entry n is message number n, entry 0 is never used. The unique ids are those the server
// gave on that connection. The table says what changes in it.
class MessageTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QVector<MessageEntry> &entries() const { return rows; }
    qint32 count() const { return qint32(rows.size() - 1); }
    bool contains(qint32 n) const { return n >= 1 && n < rows.size(); }
    const MessageEntry &at(qint32 n) const { return rows[n]; }
    // For a change that is then told with changed().
    MessageEntry &edit(qint32 n) { return rows[n]; }
    bool anyMarked() const;
    QList<qint32> marked() const;
    // The messages as the person knows them: "3 (Lunch on Friday), 5 (no subject)".
    QString describe(const QList<qint32> &messages) const;

    // A new, empty table: what the last connection listed is gone.
    void clear();
    void reserve(qint32 expected);
    // The next message's entry, filled by `fill` and then told.
    template<typename Fill> void append(Fill fill)
    {
        rows.append(MessageEntry());
        fill(rows.last());
        emit entryListed(count());
    }
    void changed(qint32 n) { emit entryChanged(n); }
    // Every entry from `first` on has a new size.
    void sizesChanged(qint32 first) { emit entriesResized(first); }

    // Why a message is suspect, for the messages that are: what the server said against it, and
    // the address its display name passes for.
    struct Suspicion {
        SpamVerdict verdict;
        QString disguise;
    };
    void suspect(qint32 n, Suspicion why) { suspicions.insert(n, std::move(why)); }
    Suspicion suspicionOf(qint32 n) const { return suspicions.value(n); }

    // What a few headers come with, kept beside their entries: the server's refusal of the header
    // (a status line, never empty), and the fields as they were sent ("Subject: =?UTF-8?...")
    // where they read differently decoded.
    void keepHeaderRefusal(qint32 n, const QString &statusLine) { headerRefusals.insert(n, statusLine); }
    QString headerRefusalOf(qint32 n) const { return headerRefusals.value(n); }
    void keepFieldsAsSent(qint32 n, const QStringList &fields) { fieldsAsSent.insert(n, fields); }
    QStringList fieldsAsSentOf(qint32 n) const { return fieldsAsSent.value(n); }

    // What RETR brought for a message. Kept apart from the entries: few of a large mailbox's
    // messages are retrieved, and room for a body in every entry would cost every message.
    struct RetrievedMessage {
        QString Body;               // the reply to RETR as received, or its refusal
        bool BodyExact = true;      // Body was all UTF-8, so it gives back the bytes the server sent
        bool BodyRefused = false;   // Body is the server's refusal of RETR, no message
        QByteArray Held;            // the message as the server holds it, once asked for and not exact in Body
    };
    bool isRetrieved(qint32 n) const { return retrievedMessages.contains(n); }
    // Message n as retrieved; empty while it is not.
    RetrievedMessage retrieved(qint32 n) const { return retrievedMessages.value(n); }
    // For a change that is then told with changed(); message n is retrieved from now on.
    RetrievedMessage &editRetrieved(qint32 n) { return retrievedMessages[n]; }

    // The unique ids the server gave on the connection that listed the table: its reply to UIDL,
    // status line to closing line (empty for a refusal), read as forEachUniqueId reads it.
    void takeUniqueIds(const QByteArray &uidlReply);
    // The id the server gave message n on that connection; empty for none.
    QByteArray uniqueIdOf(qint32 n) const;
    // Whether message n's id finds it again beyond doubt, and why not.
    UniqueIds::Doubt doubtAbout(qint32 n) const;

signals:
    void cleared();
    void entryListed(qint32 message);
    void entryChanged(qint32 message);   // its mark or its body
    void entriesResized(qint32 first);

private:
    QVector<MessageEntry> rows{1};
    // The reply to UIDL as it came, never changed, and each message's id as a view into it, by
    // number: a large mailbox's ids cost no allocation each, and no entry grows to take its id.
    QByteArray uidlReply;
    QList<QByteArrayView> idsByNumber;
    QSet<QByteArray> repeatedIds;   // given to more than one message
    QHash<qint32, Suspicion> suspicions;
    QHash<qint32, QString> headerRefusals;
    QHash<qint32, QStringList> fieldsAsSent;
    QHash<qint32, RetrievedMessage> retrievedMessages;
};
