#pragma once

#include <QByteArray>
#include <QList>

// The demo mailbox: a handful of ordinary messages, in the order they arrived, as they lie in a
// Maildir. Between them they show senders and subjects in other scripts (RFC 2047 encoded words),
// a subject folded over two lines, a DKIM-Signature, a message of several megabytes (an
// attachment) and one without a subject.
QList<QByteArray> demoMailbox();
