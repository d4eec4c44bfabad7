// The Server setting, against a reading that splits the text step by step as the rules say.
#include "require.h"
#include "text/serveraddress.h"

#include <QString>

#include <cstdint>

namespace {

QString asciiLower(QStringView text)
{
    QString lower = text.toString();
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return lower;
}

// A port: decimal digits alone, 1 to 65535, leading zeros allowed.
std::optional<quint16> referencePort(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 65535)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return quint16(value);
}

bool referenceHost(QStringView host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

std::optional<ServerAddress> referenceHostAndPort(QStringView text, quint16 defaultPort)
{
    QStringView host = text;
    std::optional<QStringView> port;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = text.sliced(1, close - 1);
        const QStringView after = text.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return std::nullopt;
        if (!after.isEmpty())
            port = after.sliced(1);
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.first(colon);
        port = text.sliced(colon + 1);
    }
    if (!referenceHost(host))
        return std::nullopt;
    ServerAddress address{host.toString(), defaultPort, false};
    if (port) {
        const std::optional<quint16> number = referencePort(*port);
        if (!number)
            return std::nullopt;
        address.port = *number;
    }
    return address;
}

std::optional<ServerAddress> referenceServerAddress(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    const qsizetype schemeEnd = trimmed.indexOf(u"://");
    if (schemeEnd < 0) {
        std::optional<ServerAddress> address = referenceHostAndPort(trimmed, 110);
        if (address)
            address->implicitTls = address->port == 995;
        return address;
    }
    const QString scheme = asciiLower(QStringView(trimmed).first(schemeEnd));
    if (scheme != u"pop3" && scheme != u"pop3s")
        return std::nullopt;
    const bool tls = scheme == u"pop3s";
    QStringView authority = QStringView(trimmed).sliced(schemeEnd + 3);
    if (authority.endsWith(u'/'))
        authority.chop(1);
    std::optional<ServerAddress> address = referenceHostAndPort(authority, tls ? 995 : 110);
    if (address)
        address->implicitTls = tls;
    return address;
}

bool same(const std::optional<ServerAddress> &a, const std::optional<ServerAddress> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->host == b->host && a->port == b->port && a->implicitTls == b->implicitTls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ServerAddress> address = parseServerAddress(text);
    require(same(address, referenceServerAddress(text)), "parseServerAddress");

    // What was read, written back in its plainest form, reads the same again (port 995 alone
    // would mean TLS).
    if (address && !address->implicitTls && address->port != 995) {
        const bool ipv6 = address->host.contains(u':');
        const QString written = (ipv6 ? u'[' + address->host + u']' : address->host) + u':'
                                + QString::number(address->port);
        require(same(parseServerAddress(written), address), "written back");
    }
    return 0;
}
