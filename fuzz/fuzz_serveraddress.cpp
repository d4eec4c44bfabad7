// The Server setting, against a reading that splits the text step by step as the rules say and
// checks each host and port against regular expressions written from the grammars of the RFCs.
#include "require.h"
#include "text/serveraddress.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <cstdint>

using namespace Qt::StringLiterals;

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

QRegularExpression wholly(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool matches(const QRegularExpression &pattern, QStringView text)
{
    return pattern.match(text.toString()).hasMatch();
}

// A port: decimal digits, 1 to 65535, leading zeros allowed. The digits that count are compared as
// text with the largest port.
std::optional<quint16> referencePort(QStringView text)
{
    static const QRegularExpression port = wholly(u"0*([1-9][0-9]{0,4})"_s);
    const QRegularExpressionMatch digits = port.match(text.toString());
    if (!digits.hasMatch())
        return std::nullopt;
    const QString significant = digits.captured(1);
    if (significant.size() == 5 && significant > u"65535")
        return std::nullopt;
    return quint16(significant.toUInt());
}

// RFC 3986 section 3.2.2: dec-octet, IPv4address, h16, ls32 and the nine forms of IPv6address.
const QString decOctet = u"(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])"_s;
const QString ipv4Grammar = u"(?:"_s + decOctet + u"\\.){3}"_s + decOctet;
const QRegularExpression ipv4Address = wholly(ipv4Grammar);
const QRegularExpression ipv6Address = [] {
    QString forms = u"(?:(?:H:){6}L|::(?:H:){5}L|(?:H)?::(?:H:){4}L|(?:(?:H:){0,1}H)?::(?:H:){3}L"
                    "|(?:(?:H:){0,2}H)?::(?:H:){2}L|(?:(?:H:){0,3}H)?::H:L|(?:(?:H:){0,4}H)?::L"
                    "|(?:(?:H:){0,5}H)?::H|(?:(?:H:){0,6}H)?::)"_s;
    forms.replace(u'L', u"(?:H:H|"_s + ipv4Grammar + u')');
    return wholly(forms.replace(u'H', u"[0-9A-Fa-f]{1,4}"_s));
}();
// RFC 1123 section 2.1 (and RFC 952): labels of letters, digits and hyphens, 1 to 63 long, with a
// letter or digit at either end; 253 characters in all, and a closing dot for a fully qualified
// name. The last label is not digits alone: such a name is a dotted-decimal address, and only
// the IPv4 grammar reads it.
const QRegularExpression hostName = [] {
    const QString label = u"[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"_s;
    return wholly(u"(?=.{1,253}\\.?$)(?!(?:.*\\.)?[0-9]+\\.?$)"_s + label + u"(?:\\."_s + label + u")*\\.?"_s);
}();
const QRegularExpression beyondAscii(u"[^\\x{0}-\\x{7F}]"_s);

// A name in Unicode is read in the ASCII form that IDNA gives it.
bool referenceHost(QStringView host)
{
    const bool unicode = matches(beyondAscii, host);
    return matches(ipv4Address, host) || matches(hostName, unicode ? QUrl::toAce(host.toString()) : host.toString());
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
        if (!matches(ipv6Address, host))
            return std::nullopt;
        const QStringView after = text.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return std::nullopt;
        if (!after.isEmpty())
            port = after.sliced(1);
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.first(colon);
        port = text.sliced(colon + 1);
        if (!referenceHost(host))
            return std::nullopt;
    } else if (!(text.contains(u':') ? matches(ipv6Address, text) : referenceHost(text))) {
        return std::nullopt;
    }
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
