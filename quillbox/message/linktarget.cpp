#include "message/linktarget.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// Longer than any address a person reads as one.
constexpr qsizetype MaximumAddressLength = 2048;

QString shortened(QString text)
{
    if (text.size() > MaximumShownTargetLength) {
        text.truncate(MaximumShownTargetLength - 1);
        text += u'…';
    }
    return text;
}

bool isHostLabel(QStringView label)
{
    return !label.isEmpty() && label.size() <= 63 && label.front() != u'-' && label.back() != u'-'
        && std::all_of(label.begin(), label.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'-'; });
}

bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A name of two labels or more that ends in a word ("bank.example", "xn--bcher-kva.example"),
// or four numbers ("192.0.2.1").
bool isHostName(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() < 2 || !std::all_of(labels.begin(), labels.end(), isHostLabel))
        return false;
    if (labels.size() == 4 && std::all_of(labels.begin(), labels.end(), isAllDigits))
        return true;
    const QStringView last = labels.back();
    return last.startsWith(u"xn--", Qt::CaseInsensitive)
        || (last.size() >= 2 && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isLetter(); }));
}

bool isMailLocalPart(QStringView local)
{
    return !local.isEmpty() && std::all_of(local.begin(), local.end(), [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"!#$%&'*+-/=?^_`{|}~.").contains(c);
    });
}

// The host and the address as a person reads them in a link's text.
struct ShownAddress {
    QString shown;   // the host, or the mail address, as the text has it
    QString host;
    bool isMail = false;
};

// The address the whole of `text` reads as, if it reads as one. The host of a web address is what
// comes first after its scheme, as a person reads it: "https://bank.example@evil.example" shows
// bank.example.
std::optional<ShownAddress> addressShownIn(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > MaximumAddressLength
        || std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    const bool isMailto = text.startsWith(u"mailto:", Qt::CaseInsensitive);
    if (isMailto)
        text = text.sliced(7);
    const qsizetype schemeEnd = text.indexOf(u"://");
    const bool hasScheme = !isMailto && schemeEnd > 0 && text.front().isLetter()
        && std::all_of(text.begin(), text.begin() + schemeEnd, [](QChar c) { return c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'; });
    if (hasScheme)
        text = text.sliced(schemeEnd + 3);
    const qsizetype at = text.indexOf(u'@');
    const qsizetype pathStart = text.indexOf(u'/');
    if (!hasScheme && at > 0 && (pathStart < 0 || at < pathStart)) {
        QStringView domain = text.sliced(at + 1);
        if (const qsizetype query = domain.indexOf(u'?'); query >= 0)
            domain.truncate(query);
        if (!isMailLocalPart(text.first(at)) || !isHostName(domain))
            return std::nullopt;
        return ShownAddress{text.first(at + 1 + domain.size()).toString(), domain.toString(), true};
    }
    if (isMailto)
        return std::nullopt;
    const auto hostEnd = std::find_if(text.begin(), text.end(), [](QChar c) { return QStringView(u"/?#@:").contains(c); });
    const QStringView host = text.first(hostEnd - text.begin());
    if (!isHostName(host))
        return std::nullopt;
    return ShownAddress{host.toString(), host.toString(), false};
}

// A host as it is compared: in ASCII, lower case, without a final dot or "www." in front.
QString comparable(const QString &host)
{
    QString ascii = QString::fromLatin1(QUrl::toAce(host));
    if (ascii.isEmpty())
        ascii = host;
    ascii = ascii.toLower();
    if (ascii.endsWith(u'.'))
        ascii.chop(1);
    if (ascii.startsWith(u"www."))
        ascii.remove(0, 4);
    return ascii;
}

bool isSameOrUnder(const QString &target, const QString &shown)
{
    const QString t = comparable(target);
    const QString s = comparable(shown);
    return t == s || t.endsWith(u'.' + s);
}

// A text or a target as compared to tell whether the text says where the link goes already.
QString plainAddress(QString address)
{
    address = address.trimmed().toLower();
    if (address.startsWith(u"mailto:"))
        address.remove(0, 7);
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace

QString linkTargetNote(QStringView linkText, const QString &href)
{
    const QUrl target(href.trimmed(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    const bool isWeb = (scheme == u"http" || scheme == u"https") && !target.host().isEmpty();
    const bool isMail = scheme == u"mailto" && target.path().contains(u'@');
    QStringList notes;
    QString reached;   // where the link leads, for a warning
    QString reachedHost;
    if (isWeb || isMail) {
        const QString shownTarget = target.toString(QUrl::FullyEncoded);
        const QString text = plainAddress(linkText.toString());
        if (text != plainAddress(href) && text != plainAddress(shownTarget))
            notes.append(u'<' + shortened(shownTarget) + u'>');
        if (isWeb) {
            reachedHost = target.host(QUrl::EncodeUnicode);
            reached = reachedHost;
        } else {
            reached = target.path(QUrl::FullyEncoded);
            reachedHost = QUrl::fromPercentEncoding(reached.sliced(reached.lastIndexOf(u'@') + 1).toUtf8());
        }
    }

    const std::optional<ShownAddress> shown = addressShownIn(linkText);
    // A text like "report.pdf" names the file the link leads to.
    const bool namesTheFile = shown && !shown->isMail && isWeb
        && target.path().endsWith(u'/' + linkText.trimmed().toString(), Qt::CaseInsensitive);
    if (shown && !namesTheFile) {
        const bool sameAddress = isMail && shown->isMail
            ? plainAddress(shown->shown) == plainAddress(QUrl::fromPercentEncoding(reached.toUtf8()))
            : !reached.isEmpty() && isSameOrUnder(reachedHost, shown->host);
        if (reached.isEmpty()) {
            notes.append(QCoreApplication::translate("LinkTarget", "[The link text shows %1, but the link does not lead there.]")
                             .arg(shortened(shown->shown)));
        } else if (!sameAddress) {
            notes.append(QCoreApplication::translate("LinkTarget", "[The link text shows %1, but the link leads to %2.]")
                             .arg(shortened(shown->shown), shortened(reached)));
        }
    }
    return notes.isEmpty() ? QString() : u' ' + notes.join(u' ');
}
