#include "message/saveplan.h"

#include "message/safefilename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace {

QString fileNameOf(const Attachment &attachment)
{
    if (attachment.isForwardedMessage && attachment.name.isEmpty()) {
        // The subject made safe first, so that a subject of dots and blanks cannot leave "eml".
        const QString subject = safeFileName(attachment.forwardedSubject,
                                             QCoreApplication::translate("SavePlan", "forwarded message"));
        return safeFileName(subject + QStringLiteral(".eml"), subject);
    }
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
    QSet<QString> planned;   // in lower case
    QList<SaveTarget> targets;
    for (const Attachment &attachment : attachments) {
        const QString name = fileNameOf(attachment);
        // Each number gives a name of its own, so the names that are taken run out first.
        for (int number = 1;; ++number) {
            const QString candidate = number == 1 ? name : numberedFileName(name, number);
            const QFileInfo entry(directory.absoluteFilePath(candidate));
            if (planned.contains(candidate.toLower()) || isTakenForGood(entry))
                continue;
            planned.insert(candidate.toLower());
            targets.append({entry.absoluteFilePath(), entry.exists()});
            break;
        }
    }
    return targets;
}
