#include "typedurl.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QString typedUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    // Guessing would spoil a URL that is wrong only in part ("http://exa mple.com/" would become
    // "http://http//exa mple.com/"), and hide the part that is wrong.
    const QString scheme = QUrl(text).scheme();
    if (!scheme.isEmpty() && text.sliced(scheme.size()).startsWith(u"://"_s))
        return typed;
    const QUrl meant = QUrl::fromUserInput(text);
    return meant.isValid() ? meant.toString() : typed;
}
