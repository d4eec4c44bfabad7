#pragma once

#include <QString>

// Every section and key of Quillbox's settings file, in one place.
namespace SettingsNames {
inline const QString User = QStringLiteral("User");
inline const QString Id = QStringLiteral("ID");
inline const QString PersistPassword = QStringLiteral("PersistPW");
// The name the account is shown by; none: "account@server".
inline const QString AccountName = QStringLiteral("Name");
// Where older versions kept the password: in the settings file in the clear, and later in one
// secret-store slot for every account, both under this name.
inline const QString OlderPassword = QStringLiteral("PW");

inline const QString Server = QStringLiteral("Server");
inline const QString Address = QStringLiteral("Address");

// Checking the account in the background: "1" when it is watched, and every how many minutes.
inline const QString Watch = QStringLiteral("Watch");
inline const QString Watched = QStringLiteral("Enabled");
inline const QString Minutes = QStringLiteral("Minutes");

// How the window shows a message: "1" for the readable view, else the reply as received.
inline const QString View = QStringLiteral("View");
inline const QString Readable = QStringLiteral("Readable");
// The window's size and place, and the list's columns, as Qt saves them (base64).
inline const QString WindowGeometry = QStringLiteral("Geometry");
inline const QString ListColumns = QStringLiteral("Columns");
// "1" once the person has been told that Quillbox stays in the tray when its window closes.
inline const QString ToldAboutTray = QStringLiteral("ToldAboutTray");

// Answers the person gave about a server, one key per server ("host:port").
inline const QString TrustedCertificates = QStringLiteral("Certificates");
inline const QString PlainPasswordConsent = QStringLiteral("PlainPassword");
// The rules on senders, one section an account ("Rules" for the first), and whether mail the
// server judged spam is marked as it is listed ("1").
inline const QString Rules = QStringLiteral("Rules");
inline const QString BlockedSenders = QStringLiteral("BlockedSenders");
inline const QString BlockedDomains = QStringLiteral("BlockedDomains");
inline const QString TrustedSenders = QStringLiteral("TrustedSenders");
inline const QString MarkServerSpam = QStringLiteral("MarkServerSpam");

// The first account's settings are the sections above, as they always were. Every other account
// has a section of its own, "Account2", "Account3", ..., that holds the same sections as groups:
// "[Account2] User\ID=...", "Server\Address=...", "Certificates\host:port=...". The number stays
// with the account while it exists; a new account takes the number after the highest.
inline const QString AccountPrefix = QStringLiteral("Account");
inline const QString FirstAccount = QStringLiteral("Account1");
} // namespace SettingsNames
