#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The icon in the desktop's tray while accounts are watched: its tool tip tells the new messages
// per account, and its menu has "Check now", an entry for each account with new mail, "Open
// Quillbox" and "Quit", each coming back as a signal. Clicking the icon opens Quillbox too.
//
// Many desktops have no tray (GNOME Shell without an extension, for one): isAvailable() is then
// false and nothing shows, so closing the window must not hide Quillbox in it.
class MailTray : public QObject
{
    Q_OBJECT
public:
    explicit MailTray(const QIcon &icon, QObject *parent = nullptr);
    ~MailTray() override;

    // Whether the desktop has a tray to show the icon in.
    static bool isAvailable();

    // The icon shows while something is watched.
    void setWatching(bool watching);
    bool isWatching() const { return watching; }
    // The account's new messages, 0 when it has none (any more): the tool tip and the menu follow.
    void setNewMail(const QString &key, const QString &accountName, int count);
    QString toolTip() const;

signals:
    void checkNowRequested();
    void openAccountRequested(const QString &key);
    void openRequested();
    void quitRequested();

private:
    struct NewMail {
        QString key;
        QString accountName;
        int count = 0;
    };

    void update();

    std::unique_ptr<QMenu> menu;
    QSystemTrayIcon *icon = nullptr;
    QAction *accountsEnd = nullptr;     // the separator after the accounts' entries
    QList<QAction *> accountEntries;
    QList<NewMail> newMail;             // accounts with new mail, in the order they got it
    bool watching = false;
};
