#pragma once

#include <QString>

// The account settings of the program: one set, loaded from the settings store and the secret
// store, read by the log-in.
struct modQuillbox {
    QString Server;
    QString ID;
    QString PW;
    bool Configured = false;   // Server, ID and PW were all non-empty at the last load
    quint8 PersistPW = 0;      // 0: the password is not remembered
};
