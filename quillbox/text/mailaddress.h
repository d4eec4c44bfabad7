#pragma once

#include <QString>
#include <QStringView>

// Mail addresses ("local@domain") compared the way mail is delivered, for rules on senders and for
// telling the sender's real address from one written in a display name. A domain is compared in
// its IDNA ASCII form (RFC 5891, with Unicode's UTS #46 mapping), so "bücher.example",
// "BÜCHER.example" and "xn--bcher-kva.example" are one domain. The part before the "@" is compared
// ignoring the case of ASCII letters only: a look-alike such as the Kelvin sign is no K.

// A domain in the form domains are compared in: ASCII (IDNA), lower case, without a closing dot.
// Empty for a text that is no domain name (IDNA refuses it: an empty label, a label that starts or
// ends with a hyphen, a blank, ...).
QString comparableDomain(QStringView domain);

// The domain of an address, the text after its last "@", as comparableDomain() gives it; empty when
// there is no "@" or no domain name after it.
QString addressDomain(QStringView address);

// Whether two addresses name one mailbox: the parts before the last "@" alike but for the case of
// ASCII letters, the domains alike as comparableDomain() reads them. Two addresses whose domain is
// no domain name (an address literal, say "[192.0.2.1]") are alike when their texts are, but for
// the case of ASCII letters.
bool sameAddress(QStringView first, QStringView second);

// Whether the address lies in the domain or in one of its subdomains: "ann@a.example.com" lies in
// "example.com", "ann@badexample.com" does not. Never for a domain that is no domain name.
bool inDomain(QStringView address, QStringView domain);

// The address for people to read. A domain that the address holds in IDNA's ASCII form is shown in
// Unicode, label by label, unless the label mixes scripts in a way no language writes (UTS #39's
// "highly restrictive" level: one script, or Latin with the Han, Kana and Hangul combinations of
// Japanese, Chinese and Korean), as "xn--pypal-4ve" ("pаypal" with a Cyrillic а) does: such a
// label stays in its ASCII form. A domain that is no domain name is shown as it stands.
QString readableAddress(QStringView address);
