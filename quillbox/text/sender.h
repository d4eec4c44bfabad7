#pragma once

#include <QByteArrayView>
#include <QString>

// Who a message says it is from, read from its From field: the name shown to people and the
// address mail really goes back to, which a name can try to pass for another ("support@bank.example"
// <x@evil.example>). Every text is for one line (oneline.h).
struct Sender {
    // The display name, its RFC 2047 encoded words decoded as the list decodes them
    // (headertext.h); empty when the field gives none.
    QString name;
    // The first mailbox's address (a group's first member's), readable as readableAddress() makes
    // it; empty when the field names no mailbox that can be read.
    QString address;
    // The first address written in the name that is not `address` (sameAddress(), mailaddress.h),
    // as the name writes it once compatibility forms are folded (a full-width "＠" is an "@");
    // empty when the name holds none.
    QString spoofedAddress;
};

// `fromValue` is the From field's value unfolded, as the header holds it (headerfields.h). The
// address is read by GMime's parser of address lists (RFC 5322, and the forms mail programs write
// beside it), from the text before the value's first comma that separates addresses, and from no
// more than its first 4,000 bytes; a field whose first mailbox is longer gives no sender.
Sender senderOf(QByteArrayView fromValue);
