#include "text/serveraddress.h"

#include "text/asciicase.h"
#include "text/numbers.h"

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

bool isHostName(QStringView host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

// "host", "host:port", "[address]:port" or a bare IPv6 address, with the port to use when none
// is given.
std::optional<ServerAddress> hostAndPort(QStringView text, quint16 defaultPort)
{
    QStringView host = text;
    QStringView port;
    bool portGiven = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = text.sliced(1, close - 1);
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
        port = text.sliced(colon + 1);
        portGiven = true;
    }
    // More than one colon without brackets: an IPv6 address alone, which leaves no room for a port.

    if (!isHostName(host))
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
