#pragma once

#include <QByteArrayView>

// What a server offers beyond the basic commands, from its reply to "CAPA" (RFC 2449).
struct Capabilities {
    bool stls = false;         // the connection can be upgraded to TLS (RFC 2595)
    bool pipelining = false;   // several commands may be sent before their replies are read
    bool uidl = false;         // messages have unique ids that outlive the connection
};

// `capaReply` is the whole multi-line reply, status line to closing line. Capability names are
// matched in any case; their arguments are ignored.
Capabilities parseCapabilities(QByteArrayView capaReply);
