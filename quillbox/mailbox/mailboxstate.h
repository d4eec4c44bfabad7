#pragma once

#include <QObject>

namespace MailboxStates {
Q_NAMESPACE
// Where the connection to the mailbox stands, as the person sees it.
enum class MailboxState { Disconnected, Connecting, LoggingIn, Listing, Ready, Quitting };
Q_ENUM_NS(MailboxState)
}
using MailboxStates::MailboxState;
