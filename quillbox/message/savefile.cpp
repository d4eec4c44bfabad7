/*
 * Writes the bytes to the path through QSaveFile after refusing a symbolic link or junction there,
 * and turns each failure into one translated line that names the path in the system's own
 * separators.
 */
#include "message/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QString> saveFile(const QString &path, QByteArrayView bytes)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const QFileInfo entry(path);
    if (entry.isSymLink() || entry.isJunction()) {
        return QCoreApplication::translate("SaveFile",
                                           "%1 was not saved: it is a symbolic link, which may lead anywhere")
            .arg(shownPath);
    }
    QSaveFile file(path);
    // A short write counts as a failure too; without commit() the temporary file is dropped and
    // the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit())
        return QCoreApplication::translate("SaveFile", "%1 was not saved: %2").arg(shownPath, file.errorString());
    return std::nullopt;
}
