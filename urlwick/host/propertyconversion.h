#pragma once

#include "result.h"

#include <QVariant>

// Conversions of a saved property value to the type of the property that reads it back.

// Any nonzero number reads as true; so does the text "True" (any case), and "False" as false.
Result<bool> toTruthValue(const QVariant &value);

// A number, or a text holding one, rounded half to even; outside -32768..32767 it overflows.
Result<qint16> toInt16(const QVariant &value);
