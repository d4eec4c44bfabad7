/*
 * Reads and writes one mailbox's seen and announced ids as a text file of lines. Reading accepts
 * the file only when the format, mailbox and kind lines match exactly and every later line is a
 * seen or announced line; anything else gives nothing known. Writing builds the whole text first
 * and replaces the file in one commit.
 */
#include "account/seenids.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray Format = "Quillbox seen messages 1";
const QByteArray MailboxLabel = "mailbox ";
const QByteArray KindLabel = "kind ";
const QByteArray SeenLabel = "seen ";
const QByteArray AnnouncedLabel = "announced ";
const QByteArray UniqueIdsKind = "uidl";
const QByteArray SizesKind = "sizes";
}

SeenIds::SeenIds(QString filePath)
    : path(std::move(filePath))
{
}

SeenMessages SeenIds::read(const QString &mailbox) const
{
    QFile file(path);
    // The size is checked before anything is read, so a file over the limit is never loaded into
    // memory; a missing file fails to open and gives nothing known.
    if (file.size() > LargestFile || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A file with no messages still splits into four parts: format, mailbox, kind, and the empty
    // part after the last line feed. The mailbox is compared as UTF-8 bytes.
    if (lines.size() < 4 || lines[0] != Format || lines[1] != MailboxLabel + mailbox.toUtf8())
        return {};
    SeenMessages known;
    if (lines[2] == KindLabel + UniqueIdsKind)
        known.kind = SeenMessages::Kind::UniqueIds;
    else if (lines[2] == KindLabel + SizesKind)
        known.kind = SeenMessages::Kind::Sizes;
    else
        return {};
    // The last line is empty: every line ends in a line feed.
    for (qsizetype i = 3; i < lines.size() - 1; ++i) {
        const QByteArray &line = lines[i];
        if (line.startsWith(SeenLabel))
            known.seen << line.mid(SeenLabel.size());
        else if (line.startsWith(AnnouncedLabel))
            known.announced << line.mid(AnnouncedLabel.size());
        else
            return {};
    }
    // The last part is not checked by the loop; if it is not empty, the file was cut off in the
    // middle of a line and none of it is trusted.
    return lines.last().isEmpty() ? known : SeenMessages{};
}

std::optional<QString> SeenIds::write(const QString &mailbox, const SeenMessages &messages) const
{
    QByteArray text = Format + '\n' + MailboxLabel + mailbox.toUtf8() + '\n' + KindLabel
        + (messages.kind == SeenMessages::Kind::Sizes ? SizesKind : UniqueIdsKind) + '\n';
    for (const QByteArray &id : messages.seen)
        text += SeenLabel + id + '\n';
    // The announced ids come from a set, so their lines are in no fixed order; reading puts them
    // back into a set, where order does not matter.
    for (const QByteArray &id : messages.announced)
        text += AnnouncedLabel + id + '\n';
    QSaveFile file(path);
    // A short write fails too; until commit succeeds the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return std::nullopt;
}
