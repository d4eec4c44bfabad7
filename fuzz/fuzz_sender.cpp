// The sender read from a From value, and the address rules: fit for one line, a flagged name that
// really names another address, and the domain rule against a reading that compares labels.
#include "require.h"
#include "showable.h"
#include "text/mailaddress.h"
#include "text/sender.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

// A domain lies within another when the other's labels end its own, one by one.
bool referenceInDomain(const QString &address, const QString &domain)
{
    const QString own = addressDomain(address);
    const QString within = comparableDomain(domain);
    if (own.isEmpty() || within.isEmpty())
        return false;
    const QStringList ownLabels = own.split(u'.');
    const QStringList withinLabels = within.split(u'.');
    return withinLabels.size() <= ownLabels.size()
           && std::equal(withinLabels.rbegin(), withinLabels.rend(), ownLabels.rbegin());
}

QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

} // namespace

// The input as a From value; then split at its first byte 0x01 into an address and a domain.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const Sender sender = senderOf(input);
    require(showableOnOneLine(sender.name) && showableOnOneLine(sender.address)
                && showableOnOneLine(sender.spoofedAddress),
            "the sender's texts carry no control character and no bidi control");
    if (!sender.spoofedAddress.isEmpty()) {
        require(!sender.address.isEmpty() && !sender.name.isEmpty(), "only a name beside an address is flagged");
        require(!sameAddress(sender.spoofedAddress, sender.address), "a flagged name names another address");
    }
    if (!sender.address.isEmpty()) {
        require(sameAddress(sender.address, asciiUpper(sender.address)), "an address is itself in any case");
        if (!addressDomain(sender.address).isEmpty())
            require(inDomain(sender.address, addressDomain(sender.address)), "an address lies in its own domain");
    }

    const qsizetype split = input.indexOf('\x01');
    if (split < 0)
        return 0;
    const QString address = QString::fromUtf8(input.first(split));
    const QString domain = QString::fromUtf8(input.sliced(split + 1));
    require(inDomain(address, domain) == referenceInDomain(address, domain), "inDomain compares whole labels");
    require(sameAddress(address, domain) == sameAddress(domain, address), "sameAddress goes both ways");
    return 0;
}
