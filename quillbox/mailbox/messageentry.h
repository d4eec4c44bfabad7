#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What Quillbox keeps of one message on the server. Entry n of the table is message number n and
// position n - 1 of the subject list; entry 0 is never used.
struct MessageEntry {
    QString From;           // the header's fields, decoded, each as one line
    QString Subject;
    QString Date;
    qint32 Bytes = 0;       // the size the server gives
    QString Body;           // the reply to RETR as received, or its refusal
    bool Retrieved = false;
    bool BodyExact = true;  // Body was all UTF-8, so it gives back the bytes the server sent
    bool BodyRefused = false;   // Body is the server's refusal of RETR, no message
    bool Deleted = false;   // marked for deletion

    bool HasSubject = false;     // the header has a Subject line
    QString HeaderRefused;       // the server's refusal of the header, when it refused it
    QStringList FieldsAsSent;    // "From: ..." and the others as received, folds undone, not decoded
    QByteArray Held;             // the message as the server holds it, once asked for and not exact in Body
};
