/*
 * Splits an address at its last "@" and compares the local parts ignoring only ASCII case. Domains
 * are compared in the ASCII form QUrl::toAce gives. inDomain matches a domain or any subdomain
 * that sits after a dot. readableAddress rebuilds the domain label by label: a label that mixes
 * scripts as no language does stays in ASCII.
 */
#include "text/mailaddress.h"

#include "text/asciicase.h"

#include <QList>
#include <QStringList>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// The address's two parts around its last "@"; the local part is the whole text when it has none.
struct AddressParts {
    QStringView local;
    QStringView domain;
    bool hasAt = false;
};

AddressParts partsOf(QStringView address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0)
        return {address, {}, false};
    return {address.first(at), address.sliced(at + 1), true};
}

// The scripts that count for mixing: Common (digits, the hyphen) and Inherited (combining marks)
// go with any script.
QSet<QChar::Script> scriptsOf(QStringView label)
{
    QSet<QChar::Script> scripts;
    // UCS-4 so that a character outside the BMP is looked up once, not as two surrogates.
    for (const uint point : label.toUcs4()) {
        const QChar::Script script = QChar::script(point);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            scripts.insert(script);
    }
    return scripts;
}

bool writtenByOneLanguage(QStringView label)
{
    const QSet<QChar::Script> scripts = scriptsOf(label);
    if (scripts.size() <= 1)
        return true;
    const QList<QSet<QChar::Script>> combinations{
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul}};
    for (const QSet<QChar::Script> &allowed : combinations) {
        // QSet::contains with a set is true when every script of the label is in the allowed set;
        // Latin with Cyrillic fits none of the three and gives false.
        if (allowed.contains(scripts))
            return true;
    }
    return false;
}

} // namespace

QString comparableDomain(QStringView domain)
{
    // Only one closing dot goes: "example.com." compares as "example.com", while "" or "." gives
    // empty.
    if (domain.endsWith(u'.'))
        domain.chop(1);
    if (domain.isEmpty())
        return {};
    return QUrl::toAce(domain.toString());
}

QString addressDomain(QStringView address)
{
    const AddressParts parts = partsOf(address);
    return parts.hasAt ? comparableDomain(parts.domain) : QString();
}

bool sameAddress(QStringView first, QStringView second)
{
    const AddressParts a = partsOf(first);
    const AddressParts b = partsOf(second);
    if (a.hasAt != b.hasAt || !equalsIgnoringAsciiCase(a.local, b.local))
        return false;
    const QString domainA = comparableDomain(a.domain);
    const QString domainB = comparableDomain(b.domain);
    // A domain name and a text that is no domain name never match; two non-names match only on
    // their texts.
    if (domainA.isEmpty() || domainB.isEmpty())
        return domainA.isEmpty() && domainB.isEmpty() && equalsIgnoringAsciiCase(a.domain, b.domain);
    return domainA == domainB;
}

bool inDomain(QStringView address, QStringView domain)
{
    const QString within = comparableDomain(domain);
    const QString own = addressDomain(address);
    if (within.isEmpty() || own.isEmpty())
        return false;
    // own is longer than within once the equal case is past, so the index is at least 0: for
    // "a.example.com" in "example.com" it points at the "." before the suffix.
    return own == within || (own.endsWith(within) && own[own.size() - within.size() - 1] == u'.');
}

QString readableAddress(QStringView address)
{
    const AddressParts parts = partsOf(address);
    if (comparableDomain(parts.domain).isEmpty())
        return address.toString();
    // Labels in plain ASCII keep the case they were written in.
    QStringList labels;
    for (const QStringView label : parts.domain.split(u'.')) {
        const bool plain = !startsWithIgnoringAsciiCase(label, u"xn--")
                           && std::all_of(label.begin(), label.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (plain) {
            labels << label.toString();
            continue;
        }
        // For one label this gives its ACE form, or empty when IDNA refuses it, and then the label
        // is kept as written.
        const QString ascii = comparableDomain(label);
        // The script rule below decides, not Qt's list of top-level domains.
        const QString unicode = QUrl::fromAce(ascii.toLatin1(), QUrl::IgnoreIDNWhitelist);
        labels << (ascii.isEmpty() ? label.toString() : writtenByOneLanguage(unicode) ? unicode : ascii);
    }
    return parts.local.toString() + u'@' + labels.join(u'.');
}
