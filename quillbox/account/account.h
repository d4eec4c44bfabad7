#pragma once

#include "account/modquillbox.h"

#include <QString>

// One account of the list (accounts.h): what the log-in needs, the name it is shown by, and
// whether it is checked for new mail in the background.
struct Account {
    static constexpr int DefaultMinutes = 10;
    static constexpr int FewestMinutes = 1;
    static constexpr int MostMinutes = 1440;

    QString key;           // where it is kept: "Account1" is the first account
    modQuillbox login;
    QString name;          // as the person named it; empty for the default
    bool watched = false;
    int minutes = DefaultMinutes;   // between two checks, FewestMinutes to MostMinutes

    // Its own name, else "account@host", the host as the Server setting names it.
    QString displayName() const;
};
