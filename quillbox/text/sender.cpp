#include "text/sender.h"

#include "text/gmimesetup.h"
#include "text/headertext.h"
#include "text/mailaddress.h"
#include "text/oneline.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <memory>

namespace {

// What GMime is given to read. Its parser takes time that grows with the square of the addresses
// in a list, and a few milliseconds a kilobyte for some shapes, so it reads the first mailbox
// alone (or the first member of a group), and no more than this many bytes of it: a From field is
// rarely more than a line (998 bytes).
constexpr qsizetype mailboxReadLimit = 4000;

// The value up to its first comma outside quotes, comments and angle brackets.
QByteArrayView firstMailboxText(QByteArrayView value)
{
    value = value.first(std::min(value.size(), mailboxReadLimit));
    bool quoted = false;
    int commentDepth = 0;
    bool angled = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && (quoted || commentDepth > 0))
            ++i;   // the next character is taken as it is
        else if (quoted)
            quoted = c != '"';
        else if (c == '(')
            ++commentDepth;
        else if (commentDepth > 0)
            commentDepth -= c == ')' ? 1 : 0;
        else if (c == '"')
            quoted = true;
        else if (c == '<' || c == '>')
            angled = c == '<';
        else if (c == ',' && !angled)
            return value.first(i);
    }
    return value;
}

// GMime would decode a name's encoded words its own way, not as the list does, so it is handed the
// value with every "=?" written as "~q" (and "~" as "~t"), which it takes for plain text; its
// results get them back in one pass.
QByteArray hiddenWords(QByteArrayView value)
{
    QByteArray hidden;
    hidden.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '~') {
            hidden += "~t";
        } else if (value[i] == '=' && i + 1 < value.size() && value[i + 1] == '?') {
            hidden += "~q";
            ++i;
        } else {
            hidden += value[i];
        }
    }
    return hidden;
}

QByteArray shownWords(const char *gmimeText)
{
    const QByteArrayView text(gmimeText ? gmimeText : "");
    QByteArray shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size() && (text[i + 1] == 'q' || text[i + 1] == 't'))
            shown += text[++i] == 'q' ? "=?" : "~";
        else
            shown += text[i];
    }
    return shown;
}

InternetAddressMailbox *firstMailbox(InternetAddressList *list)
{
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return INTERNET_ADDRESS_MAILBOX(address);
        InternetAddressList *members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
        if (InternetAddressMailbox *member = firstMailbox(members))
            return member;
    }
    return nullptr;
}

// An address as a name writes it: before the "@" no blank and nothing that ends an address in a
// header, after it the letters, marks, digits, hyphens and dots of a domain name.
bool writesLocalPart(QChar c)
{
    return !c.isSpace() && !QStringView(u"@<>()[],;:\"'").contains(c);
}

bool writesDomain(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'.' || c == u'-';
}

// Each "@" is looked at once, and what is read around it stops at the next, so this is linear.
QString otherAddressIn(const QString &name, const QString &address)
{
    const QString folded = name.normalized(QString::NormalizationForm_KC);
    for (qsizetype at = folded.indexOf(u'@'); at >= 0; at = folded.indexOf(u'@', at + 1)) {
        qsizetype start = at;
        while (start > 0 && writesLocalPart(folded[start - 1]))
            --start;
        qsizetype end = at + 1;
        while (end < folded.size() && writesDomain(folded[end]))
            ++end;
        while (end > at + 1 && folded[end - 1] == u'.')
            --end;   // the end of a sentence
        const QStringView domain = QStringView(folded).sliced(at + 1, end - at - 1);
        const QString written = folded.sliced(start, end - start);
        if (start < at && !comparableDomain(domain).isEmpty() && !sameAddress(written, address))
            return written;
    }
    return {};
}

} // namespace

Sender senderOf(QByteArrayView fromValue)
{
    // GMime reads C strings, and a NUL would end the value early, before the real address. It is
    // shown as the list shows it.
    const QByteArray value = hiddenWords(firstMailboxText(fromValue)).replace('\0', "\xE2\x90\x80");
    const std::unique_ptr<InternetAddressList, decltype(&g_object_unref)> list(
        internet_address_list_parse(gmimeParserOptions(), value.constData()), &g_object_unref);
    Sender sender;
    if (InternetAddressMailbox *mailbox = firstMailbox(list.get())) {
        sender.name = oneLineField(decodedText(shownWords(internet_address_get_name(INTERNET_ADDRESS(mailbox)))));
        const QByteArray address = shownWords(internet_address_mailbox_get_idn_addr(mailbox));
        sender.address = oneLineField(readableAddress(QString::fromUtf8(address)));
        sender.spoofedAddress = otherAddressIn(sender.name, sender.address);
    }
    return sender;
}
