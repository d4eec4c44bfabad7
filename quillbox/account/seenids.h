#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the background checks of one mailbox have had of it: the messages already seen, so that
// their headers are not asked for again, and those already announced, so that nobody is told of
// a message twice.
struct SeenMessages {
    enum class Kind {
        None,        // nothing known yet: the next check takes what is there as seen
        UniqueIds,   // the server gives unique ids (UIDL)
        Sizes,       // it gives none: the messages are known by their sizes, in order (newbysize.h)
    };
    Kind kind = Kind::None;
    // The messages on the server at the last check, in its order: their unique ids, or their
    // sizes as decimal text.
    QList<QByteArray> seen;
    // The unique ids of the messages announced, among those still on the server.
    QSet<QByteArray> announced;

    bool operator==(const SeenMessages &) const = default;
};

// A small file per account beside the settings file ("Account2.seen", accounts.h), written whole
// or not at all. It holds only messages still on the server at the last check, so it stays as
// small as the server's own list of ids: about 2 MB for 100,000 messages with ids of 16
// characters. It is a text file: a line that names the format, one for the mailbox, one for the
// kind, then "seen ID" and "announced ID" lines.
class SeenIds
{
public:
    // A larger file is not read (it was not written by Quillbox): the next check starts afresh.
    static constexpr qint64 LargestFile = 32 * 1024 * 1024;

    explicit SeenIds(QString filePath);

    // What the file holds for `mailbox` ("ann@pop.example.org:110", the password's slot); nothing
    // known when the file is missing, damaged, too large, or kept for another mailbox (the
    // account's server or name changed).
    SeenMessages read(const QString &mailbox) const;
    // The reason when it could not be written; the file stays as it was then.
    std::optional<QString> write(const QString &mailbox, const SeenMessages &messages) const;

    QString filePath() const { return path; }

private:
    QString path;
};
