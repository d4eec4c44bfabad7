/*
 * Checks a download target step by step and turns it into a QUrl. Each rejection becomes a
 * HostError with its own number and a translated text that quotes the trimmed target.
 */
#include "downloadurl.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {
// The context of this file's texts in the translations.
struct DownloadUrl {
    Q_DECLARE_TR_FUNCTIONS(DownloadUrl)
};
} // namespace

Result<QUrl> downloadUrlFrom(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return HostError{ErrorNumber::NoUrl, DownloadUrl::tr("No URL was given.")};

    // A text with no scheme, such as "example.com", can still parse as a valid relative URL with
    // an empty scheme; the next check catches it.
    const QUrl url(text);
    if (!url.isValid()) {
        // QUrl's message goes on with a dump of its parts; its first clause says what is wrong.
        return HostError{ErrorNumber::MalformedUrl,
                         DownloadUrl::tr("The URL \"%1\" is malformed: %2.").arg(
                                 text, url.errorString().section(u';', 0, 0))};
    }
    // Compared in lower case so that any case of http, https or file passes, while the message
    // shows the scheme as written.
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        return HostError{ErrorNumber::UnsupportedScheme,
                         DownloadUrl::tr("The URL \"%1\" has no scheme; begin it with http://, https:// or file://.")
                                 .arg(text)};
    }
    if (scheme != u"http"_s && scheme != u"https"_s && scheme != u"file"_s) {
        return HostError{ErrorNumber::UnsupportedScheme,
                         DownloadUrl::tr("The URL \"%1\" uses the scheme \"%2\", which cannot be fetched; use http, https or file.")
                                 .arg(text, url.scheme())};
    }
    if (scheme != u"file"_s && url.host().isEmpty()) {
        return HostError{ErrorNumber::MalformedUrl,
                         DownloadUrl::tr("The URL \"%1\" names no host.").arg(text)};
    }
    return url;
}
