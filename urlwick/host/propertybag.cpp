/*
 * Keeps properties in a QVariantMap keyed by name. A property written at its default is removed,
 * so a read with that same default gives it back.
 */
#include "propertybag.h"

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    return values.value(name, defaultValue);
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    if (value == defaultValue)
        values.remove(name);
    else
        values.insert(name, value);
}

bool PropertyBag::contains(const QString &name) const
{
    return values.contains(name);
}
