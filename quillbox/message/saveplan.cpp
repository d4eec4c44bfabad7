#include "message/saveplan.h"

#include "message/safefilename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

namespace {

QString fileNameOf(const Attachment &attachment)
{
    if (attachment.isForwardedMessage && attachment.name.isEmpty())
        return messageFileName(attachment.forwardedSubject, QCoreApplication::translate("SavePlan", "forwarded message"));
    const QString suffix = QMimeDatabase().mimeTypeForName(attachment.mimeType).preferredSuffix();
    const QString word = QCoreApplication::translate("SavePlan", "attachment");
    return safeFileName(attachment.name, suffix.isEmpty() ? word : word + u'.' + suffix);
}

// Anything there but a plain file is never written to: a symbolic link or a junction may lead
// out of the folder (QSaveFile follows links), even one that leads nowhere yet.
bool isTakenForGood(const QFileInfo &entry)
{
    return entry.isSymLink() || entry.isJunction() || (entry.exists() && !entry.isFile());
}

} // namespace

QList<SaveTarget> planSaving(const QString &folder, const QList<Attachment> &attachments)
{
    const QDir directory(folder);
    QSet<QString> planned;             // in lower case
    QHash<QString, int> nextNumber;    // for each name in lower case, the first number not tried yet
    QList<SaveTarget> targets;
    targets.reserve(attachments.size());
    for (const Attachment &attachment : attachments) {
        const QString name = fileNameOf(attachment);
        const QString key = name.toLower();
        // Each number gives a name of its own, so the names that are taken run out first. A number
        // tried before for this name is still taken (the names planned only grow, and the folder
        // is not written while planning), so twins are numbered on from the last one, not from 1
        // again each time.
        for (int number = nextNumber.value(key, 1);; ++number) {
            const QString candidate = number == 1 ? name : numberedFileName(name, number);
            const QFileInfo entry(directory.absoluteFilePath(candidate));
            if (planned.contains(candidate.toLower()) || isTakenForGood(entry))
                continue;
            planned.insert(candidate.toLower());
            nextNumber.insert(key, number + 1);
            targets.append({entry.absoluteFilePath(), entry.exists()});
            break;
        }
    }
    return targets;
}
