#pragma once

#include "mailbox/mailboxjob.h"

#include <QHash>

#include <optional>

class MessageTable;
struct MessageEntry;
struct MessageHeader;

// Counting the messages ("STAT") and listing every header ("TOP n 1") into the table, with the
// sizes ("LIST", asked for when the headers' replies give none) and the unique ids ("UIDL", asked
// for with the last header) that find a marked message again later. The headers are kept in
// flight, as many as the bytes their replies are expected to bring allow; the session lets them
// out together or one at a time, as the server allows.
class ListingJob : public MailboxJob
{
    Q_OBJECT
public:
    // What the flight of headers may hold: replies asked for and not yet read, in bytes, as
    // estimated from the headers read so far. A mailbox's headers then go out in one or two
    // batches over a distant link, and a server is never asked for more than a few megabytes ahead.
    static constexpr qint64 BytesInFlight = 8 * 1024 * 1024;
    // What a header is taken to cost before any has been read, and at least: so that a mailbox of
    // some thousand messages is asked for in one write, its headers back in one round trip.
    static constexpr qint64 FirstHeaderEstimate = 512;
    static constexpr qint64 SmallestHeaderEstimate = 256;
    // Headers asked for before the server has shown any: a count it cannot back up costs this many.
    static constexpr qint32 FirstFlight = qint32(BytesInFlight / FirstHeaderEstimate);
    // Refusals of header after header mean the server does not hold what it counted.
    static constexpr int RefusalsBeforeGivingUp = 50;

    ListingJob(Connection &connection, MessageTable &table, QObject *parent = nullptr);

    // "STAT" now, ahead of the listing's start: right behind the password, when the log-in is
    // still under way.
    void askForCount();
    void start() override;
    // How the listing ended: an empty mailbox ends the connection and lists nothing.
    bool foundEmpty() const { return empty; }

signals:
    void progress(qint32 listed, qint32 count);

private:
    void onCount(const Pop3Reply &stat);
    void askForHeaders();
    void onHeader(qint32 n, const Pop3Reply &reply);
    void onSizes(const Pop3Reply &reply);
    void finishWhenComplete();
    void readHeader(qint32 n, const Pop3Reply &reply, const MessageHeader &header, MessageEntry &entry);

    MessageTable &table;
    bool countAsked = false;
    bool counted = false;
    bool empty = false;
    qint32 count = 0;
    qint32 asked = 0;
    qint32 listed = 0;
    qint32 shown = 0;                  // headers the server gave, not refused
    qint64 headerBytes = 0;
    int refusedInARow = 0;
    bool sizesAsked = false;
    bool uniqueIdsAsked = false;
    int answersAwaited = 0;            // LIST and UIDL
    std::optional<QHash<qint32, qint32>> sizes;
};
