#pragma once

#include "result.h"

#include <QString>

// The host's record of a finished background download, handed to the control's completion.
// A failed download shows only when its value is read.
class AsyncProperty
{
public:
    AsyncProperty(QString propertyName, Result<QString> value)
        : name(std::move(propertyName)), document(std::move(value))
    {
    }

    // The downloaded bytes, decoded in the system's code page as they arrived (so that a large
    // document is never held as bytes and as text at once), or the error that ended the download.
    Result<QString> Value() const { return document; }

    // The property name given when the download was started.
    const QString &PropertyName() const { return name; }

private:
    QString name;
    Result<QString> document;
};
