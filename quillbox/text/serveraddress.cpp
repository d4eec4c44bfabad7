#include "text/serveraddress.h"

#include "text/asciicase.h"
#include "text/numbers.h"

#include <QList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr quint16 plainPort = 110;
constexpr quint16 tlsPort = 995;

std::optional<quint16> portNumber(QStringView text)
{
    const std::optional<quint32> port = decimalDigits(text);
    if (!port || *port == 0 || *port > 65535)
        return std::nullopt;
    return quint16(*port);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// 0 to 255 without leading zeros (RFC 3986's dec-octet): "010" would read as 8 to some resolvers.
bool isDecimalOctet(QStringView text)
{
    return allDigits(text) && text.size() <= 3 && (text.size() == 1 || text[0] != u'0') && text.toUInt() <= 255;
}

// Four dotted decimal octets, nothing before or after.
bool isIpv4Address(QStringView text)
{
    const QList<QStringView> octets = text.split(u'.');
    return octets.size() == 4 && std::all_of(octets.begin(), octets.end(), isDecimalOctet);
}

bool isHexGroup(QStringView text)
{
    return !text.isEmpty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return isDigit(c) || (asciiLower(c.unicode()) >= u'a' && asciiLower(c.unicode()) <= u'f');
    });
}

// How many 16-bit groups a run of groups separated by ":" stands for, an IPv4 address at its end
// counting two; nothing when it is not such a run.
std::optional<int> groupCount(QStringView groups, bool ipv4AtTheEnd)
{
    if (groups.isEmpty())
        return 0;
    const QList<QStringView> parts = groups.split(u':');
    int count = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (ipv4AtTheEnd && i == parts.size() - 1 && isIpv4Address(parts[i]))
            count += 2;
        else if (isHexGroup(parts[i]))
            ++count;
        else
            return std::nullopt;
    }
    return count;
}

// The text form of RFC 4291 (section 2.2): eight groups of one to four hex digits, "::" once in
// place of one or more groups of zeros, an IPv4 address in place of the last two. No zone ("%eth0").
bool isIpv6Address(QStringView text)
{
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) {
        const std::optional<int> groups = groupCount(text, true);
        return groups == 8;
    }
    if (text.indexOf(u"::", gap + 1) >= 0)
        return false;
    const std::optional<int> before = groupCount(text.first(gap), false);
    const std::optional<int> after = groupCount(text.sliced(gap + 2), true);
    return before && after && *before + *after <= 7;
}

// A host name as RFC 1123 (section 2.1) writes it: labels of ASCII letters, digits and hyphens,
// each 1 to 63 long and neither starting nor ending with a hyphen, 253 characters in all, and one
// dot after the last label allowed (a fully qualified name). A name in Unicode is checked in the
// ASCII form that IDNA gives it, which is what the system resolves. A name whose last label is
// digits alone is no name: it reads as an IPv4 address, and only isIpv4Address() can say whether it
// is one.
bool isHostName(QStringView host)
{
    const bool ascii = std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString name = ascii ? host.toString() : QUrl::toAce(host.toString());
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QList<QStringView> labels = QStringView(name).split(u'.');
    for (const QStringView label : labels) {
        const bool letterDigitHyphen = std::all_of(label.begin(), label.end(), [](QChar c) {
            return isAsciiLetter(c.unicode()) || isDigit(c) || c == u'-';
        });
        if (label.isEmpty() || label.size() > 63 || !letterDigitHyphen || label.startsWith(u'-')
            || label.endsWith(u'-'))
            return false;
    }
    return !allDigits(labels.back());
}

// "host", "host:port", "[address]:port" or a bare IPv6 address, with the port to use when none
// is given.
std::optional<ServerAddress> hostAndPort(QStringView text, quint16 defaultPort)
{
    QStringView host = text;
    QStringView port;
    bool portGiven = false;
    bool hostNamed = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = text.sliced(1, close - 1);
        hostNamed = isIpv6Address(host);
        const QStringView rest = text.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            port = rest.sliced(1);
            portGiven = true;
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.first(colon);
        hostNamed = isIpv4Address(host) || isHostName(host);
        port = text.sliced(colon + 1);
        portGiven = true;
    } else {
        // More than one colon without brackets: an IPv6 address alone, which leaves no room for a
        // port.
        hostNamed = text.contains(u':') ? isIpv6Address(text) : isIpv4Address(text) || isHostName(text);
    }
    if (!hostNamed)
        return std::nullopt;
    ServerAddress address{host.toString(), defaultPort, false};
    if (portGiven) {
        const std::optional<quint16> number = portNumber(port);
        if (!number)
            return std::nullopt;
        address.port = *number;
    }
    return address;
}

} // namespace

std::optional<ServerAddress> parseServerAddress(QStringView text)
{
    text = text.trimmed();
    const QStringView schemeEnd = u"://";
    const qsizetype schemeAt = text.indexOf(schemeEnd);
    if (schemeAt < 0) {
        std::optional<ServerAddress> address = hostAndPort(text, plainPort);
        // Port 995 is POP3 over TLS from the first byte (RFC 8314), so a bare host:995 means TLS.
        if (address)
            address->implicitTls = address->port == tlsPort;
        return address;
    }

    const QStringView scheme = text.first(schemeAt);
    bool implicitTls = false;
    if (equalsIgnoringAsciiCase(scheme, u"pop3s"))
        implicitTls = true;
    else if (!equalsIgnoringAsciiCase(scheme, u"pop3"))
        return std::nullopt;

    QStringView authority = text.sliced(schemeAt + schemeEnd.size());
    if (authority.endsWith(u'/'))
        authority.chop(1);
    std::optional<ServerAddress> address =
        hostAndPort(authority, implicitTls ? tlsPort : plainPort);
    if (address)
        address->implicitTls = implicitTls;
    return address;
}

QString serverKey(QStringView serverSetting)
{
    const std::optional<ServerAddress> address = parseServerAddress(serverSetting);
    if (!address)
        return serverSetting.trimmed().toString();
    return address->host + u':' + QString::number(address->port);
}
