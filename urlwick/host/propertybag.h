#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The store that a container saves a control instance into and creates one from.
class PropertyBag
{
public:
    // The value stored under name, or defaultValue when the bag has none.
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const;

    // Stores value under name. A value equal to its default is left out: reading falls back to
    // the same default, and the saved form stays small.
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue);

    bool contains(const QString &name) const;

private:
    QVariantMap values;
};
