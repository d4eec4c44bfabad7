#pragma once

#include <QString>

// What the window keeps of one message on the server. Entry n of the table is message number n
// and position n - 1 of the subject list; entry 0 is never used.
struct MessageEntry {
    QString From;
    QString Subject;
    QString Date;
    qint32 Bytes = 0;
    QString Body;
    bool Retrieved = false;
    bool Deleted = false;
};
