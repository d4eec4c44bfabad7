#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct ServerAddress {
    QString host;
    quint16 port = 110;
    bool implicitTls = false;
};

// Reads the Server setting: "host", "host:port", "[IPv6]:port", a bare IPv6 address, and the
// URL forms "pop3://host[:port]" (plain, port 110) and "pop3s://host[:port]" (TLS from the first
// byte, port 995). A bare port 995 means TLS as well. The host is a host name as RFC 1123 writes
// it (in Unicode too, checked in its IDNA form; one closing dot allowed), an IPv4 address of four
// decimal numbers 0 to 255 without leading zeros, or, in brackets or alone, an IPv6 address in
// RFC 4291's text form without a zone. Nothing for a text that names no such host or gives a port
// that is not a number from 1 to 65535.
std::optional<ServerAddress> parseServerAddress(QStringView text);

// The name a server is known by in what is remembered about it (the password's slot, a trusted
// certificate, consent to a password in the clear): "host:port" as read from the Server setting,
// so that "pop.example.org" and "pop3://pop.example.org:110" are one server. A setting that names
// no server is its own key, trimmed.
QString serverKey(QStringView serverSetting);
