/*
 * Keeps the tray icon, its context menu and its tool tip in step with a list of accounts that have
 * new mail. setNewMail() edits that list, and update() rebuilds the menu's account entries and the
 * tool tip from it; the fixed actions and the signals they raise are set up once, in the
 * constructor.
 */
#include "platform/mailtray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {
QString newMessages(int count)
{
    // English has a form of its own for one; other languages take theirs from the plural forms.
    return count == 1 ? MailTray::tr("1 new message") : MailTray::tr("%n new messages", nullptr, count);
}
}

MailTray::MailTray(const QIcon &trayIcon, QObject *parent)
    : QObject(parent)
    , menu(std::make_unique<QMenu>())
    , icon(new QSystemTrayIcon(trayIcon, this))
{
    connect(menu->addAction(tr("Check now")), &QAction::triggered, this, &MailTray::checkNowRequested);
    menu->addSeparator();
    // Account entries are inserted before this second separator, so they sit between the two
    // separators.
    accountsEnd = menu->addSeparator();
    connect(menu->addAction(tr("Open Quillbox")), &QAction::triggered, this, &MailTray::openRequested);
    connect(menu->addAction(tr("Quit")), &QAction::triggered, this, &MailTray::quitRequested);
    icon->setContextMenu(menu.get());
    connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single or double click opens the window; other activation reasons are ignored here.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit openRequested();
    });
    update();
}

MailTray::~MailTray() = default;

bool MailTray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MailTray::setWatching(bool watched)
{
    watching = watched;
    icon->setVisible(watching);
}

void MailTray::setNewMail(const QString &key, const QString &accountName, int count)
{
    const auto known = std::find_if(newMail.begin(), newMail.end(), [&key](const NewMail &m) { return m.key == key; });
    // A count of zero or less removes the account; a known account is updated where it stands,
    // keeping its place; a new one goes last.
    if (count <= 0) {
        if (known != newMail.end())
            newMail.erase(known);
    } else if (known != newMail.end()) {
        known->accountName = accountName;
        known->count = count;
    } else {
        newMail << NewMail{key, accountName, count};
    }
    update();
}

QString MailTray::toolTip() const
{
    QStringList lines{QStringLiteral("Quillbox")};
    for (const NewMail &mail : newMail)
        lines << tr("%1: %2").arg(mail.accountName, newMessages(mail.count));
    if (newMail.isEmpty())
        lines << tr("No new mail");
    return lines.join(u'\n');
}

void MailTray::update()
{
    // The entries are deleted and made anew on each call, in the order of newMail.
    qDeleteAll(accountEntries);
    accountEntries.clear();
    for (const NewMail &mail : std::as_const(newMail)) {
        auto *entry = new QAction(tr("%1: %2").arg(mail.accountName, newMessages(mail.count)), menu.get());
        connect(entry, &QAction::triggered, this, [this, key = mail.key] { emit openAccountRequested(key); });
        menu->insertAction(accountsEnd, entry);
        accountEntries << entry;
    }
    icon->setToolTip(toolTip());
}
