/*
 * Picks an account's label: its trimmed own name, else a placeholder when nothing is set, else
 * login and host.
 */
#include "account/account.h"

#include "text/serveraddress.h"

#include <QCoreApplication>

QString Account::displayName() const
{
    if (!name.trimmed().isEmpty())
        return name.trimmed();
    const QString server = login.Server.trimmed();
    if (login.ID.isEmpty() && server.isEmpty())
        return QCoreApplication::translate("Account", "New account");
    // A server setting that does not parse is shown trimmed, as typed.
    const std::optional<ServerAddress> address = parseServerAddress(server);
    return login.ID + u'@' + (address ? address->host : server);
}
