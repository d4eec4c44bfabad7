#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

// The host's record of a finished background download, handed to the control's completion.
// A failed download shows only when its value is read.
class AsyncProperty
{
public:
    AsyncProperty(QString propertyName, Result<QByteArray> value)
        : name(std::move(propertyName)), bytes(std::move(value))
    {
    }

    // The downloaded bytes, or the error that ended the download.
    Result<QByteArray> Value() const { return bytes; }

    // The property name given when the download was started.
    const QString &PropertyName() const { return name; }

private:
    QString name;
    Result<QByteArray> bytes;
};
