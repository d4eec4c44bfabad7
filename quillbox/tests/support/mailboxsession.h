#pragma once

#include "support/recordingquestions.h"
#include "support/scriptedpop3server.h"

#include "account/modquillbox.h"
#include "account/rememberedanswers.h"
#include "mailbox/mailbox.h"
#include "stores/settingsstore.h"

#include <QList>
#include <QTemporaryDir>

// The mailbox without a window, for the account ann/pw on a scripted server, with answers chosen
// by the test and remembered in a settings file of the test's own. What the mailbox logs is kept
// as one text, in the order the window's status log would show it.
struct MailboxSession {
    ScriptedPop3Server server;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("Quillbox.ini"))};
    RememberedAnswers answers{store};
    RecordingQuestions questions;
    Mailbox mailbox{questions, answers};
    modQuillbox account;
    Mailbox::Opened opened = Mailbox::Opened::Failed;
    QString log;
    QList<qint32> listed;   // entryListed, in order

    MailboxSession()
    {
        if (!server.listen() || !dir.isValid())
            qFatal("the scripted server or the settings folder cannot be set up");
        account = {serverKey(), QStringLiteral("ann"), QStringLiteral("pw"), true, 0};
        // Long enough that only the path under test ends a wait.
        mailbox.session().setReplyTimeout(3000);
        QObject::connect(&mailbox, &Mailbox::logged, &mailbox, [this](const QString &piece) { log += piece; });
        QObject::connect(&mailbox, &Mailbox::entryListed, &mailbox, [this](qint32 n) { listed << n; });
    }

    // The server's address as the account names it, which is also its key for remembered answers.
    QString serverKey() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    // True when the mailbox was listed; how the Connect ended is kept in `opened`.
    bool open()
    {
        opened = mailbox.open(account);
        return opened == Mailbox::Opened::Listed;
    }
    Mailbox::State state() const { return mailbox.state(); }
    const MessageEntry &entry(qint32 n) const { return mailbox.messages().at(n); }
    qsizetype entries() const { return mailbox.messages().size() - 1; }   // entry 0 is never used
};
