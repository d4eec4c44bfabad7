#include "downloadurl.h"

using namespace Qt::StringLiterals;

Result<QUrl> downloadUrlFrom(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return HostError{ErrorNumber::NoUrl, u"No URL was given."_s};

    const QUrl url(text);
    if (!url.isValid()) {
        // QUrl's message goes on with a dump of its parts; its first clause says what is wrong.
        return HostError{ErrorNumber::MalformedUrl,
                         u"The URL \"%1\" is malformed: %2."_s.arg(
                                 text, url.errorString().section(u';', 0, 0))};
    }
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        return HostError{ErrorNumber::UnsupportedScheme,
                         u"The URL \"%1\" has no scheme; begin it with http://, https:// or file://."_s
                                 .arg(text)};
    }
    if (scheme != u"http"_s && scheme != u"https"_s && scheme != u"file"_s) {
        return HostError{ErrorNumber::UnsupportedScheme,
                         u"The URL \"%1\" uses the scheme \"%2\", which cannot be fetched; use http, https or file."_s
                                 .arg(text, url.scheme())};
    }
    if (scheme != u"file"_s && url.host().isEmpty()) {
        return HostError{ErrorNumber::MalformedUrl,
                         u"The URL \"%1\" names no host."_s.arg(text)};
    }
    return url;
}
