#pragma once

#include "message/messagecontent.h"

#include <QList>
#include <QString>

struct SaveTarget {
    QString path;          // directly in the folder
    bool exists = false;   // a file of this name is there already: ask before replacing it
};

// Where each attachment goes when the person saves them all into `folder`: one target for each, in
// their order. The name is the one the attachment carries, made safe (safeFileName()); without
// one, a forwarded message is named by its subject with ".eml", anything else "attachment" with
// the extension of its type (both words translated, context "SavePlan"). Names that are the same
// but for case, as Windows and macOS compare them, get numbers: "a.pdf", "a (2).pdf". A name taken
// in the folder by anything but a plain file (a symbolic link, which would lead the write
// elsewhere; a folder; a device) is passed over for the next number.
QList<SaveTarget> planSaving(const QString &folder, const QList<Attachment> &attachments);
