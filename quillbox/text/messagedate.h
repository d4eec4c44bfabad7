#pragma once

#include <QDateTime>
#include <QStringView>

// The time a Date field names, for putting messages in the order they were sent. Read with GMime,
// which takes the forms that mail really carries besides RFC 5322's own: a comment after the zone
// ("+0100 (CET)"), zone names ("GMT", "EST"), one-digit days, two-digit years, any case. An
// invalid QDateTime when the field names no time.
QDateTime messageDate(QStringView dateField);
