#include "demomailbox.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {
// The attachment of the photo message, in the size that a few photos take.
constexpr qsizetype attachmentBytes = 3 * 1024 * 1024;
constexpr qsizetype base64LineLength = 76;
const QByteArray attachmentMark = QByteArrayLiteral("%ATTACHMENT%");

// The same made-up bytes on every run, base64 in lines as mail programs write them.
QByteArray attachmentText()
{
    QRandomGenerator bytes(20240419);
    QByteArray raw(attachmentBytes, Qt::Uninitialized);
    bytes.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / qsizetype(sizeof(quint32)));
    const QByteArray encoded = raw.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / base64LineLength + 1);
    for (qsizetype at = 0; at < encoded.size(); at += base64LineLength)
        lines += encoded.mid(at, base64LineLength) + '\n';
    return lines;
}
}

// The messages are files under :/mailbox, named in their order of arrival; the attachment is
// made here rather than kept in the source tree.
QList<QByteArray> demoMailbox()
{
    QList<QByteArray> messages;
    const QDir folder(QStringLiteral(":/mailbox"));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray message = file.readAll();
        if (message.contains(attachmentMark))
            message.replace(attachmentMark + '\n', attachmentText());
        messages.append(message);
    }
    return messages;
}
