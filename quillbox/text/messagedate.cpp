#include "text/messagedate.h"

#include "text/gmimesetup.h"

QDateTime messageDate(QStringView dateField)
{
    gmimeParserOptions();   // GMime is set up before its first use
    GDateTime *parsed = g_mime_utils_header_decode_date(dateField.toUtf8().constData());
    if (!parsed)
        return {};
    const qint64 seconds = g_date_time_to_unix(parsed);
    g_date_time_unref(parsed);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}
