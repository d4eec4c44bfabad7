#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// A message a background check found that nobody was told of before.
struct NewMessage {
    qint32 number = 0;        // its number on the server at the check
    QByteArray uniqueId;      // empty on a server that gives none
    bool headerRead = false;  // its header was read: the fields below are the header's
    QString sender;           // the sender's name, else the address, decoded, one line
    QString subject;          // decoded, one line; empty when the message has none
};
Q_DECLARE_METATYPE(NewMessage)
