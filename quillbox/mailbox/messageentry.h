#pragma once

#include <QByteArray>
#include <QString>

// What Quillbox keeps of one message on the server. Entry n of the table is message number n;
// entry 0 is never used. A listing of a large mailbox is kept whole, so an entry is small: the
// header's three fields and the sender's address share one UTF-8 text, and what only a few
// messages have (a body, a refused header, fields as sent that read differently) the table keeps
// apart.
struct MessageEntry {
    // The header's fields, decoded, each as one line.
    QString From() const { return QString::fromUtf8(fields.first(fromEnd)); }
    QString Subject() const { return QString::fromUtf8(fields.sliced(fromEnd, subjectEnd - fromEnd)); }
    QString Date() const { return QString::fromUtf8(fields.sliced(subjectEnd, dateEnd - subjectEnd)); }
    // The sender's real address, read from From; empty when it names none that can be read.
    QString senderAddress() const { return QString::fromUtf8(fields.sliced(dateEnd)); }
    void setFields(const QString &from, const QString &subject, const QString &date, const QString &address = {});

    qint32 Bytes = 0;           // the size the server gives
    bool Deleted = false;       // marked for deletion: the server deletes it when it takes QUIT
    bool HasSubject = false;    // the header has a Subject line
    bool FieldsCut = false;     // a field was longer than is kept of it
    // What speaks against the message (the table keeps the details): the receiving server judged it
    // spam, a check of its sender failed there, or its display name is another address than its own.
    bool JudgedSpam = false;
    bool FailedCheck = false;
    bool SenderInDisguise = false;

private:
    // Where From, Subject and Date end in the text; the address runs to its end.
    quint16 fromEnd = 0;
    quint16 subjectEnd = 0;
    quint16 dateEnd = 0;
    QByteArray fields;          // From, Subject, Date and the address, one after the other
};
