#pragma once

#include "support/jobwait.h"
#include "support/recordingquestions.h"
#include "support/scriptedpop3server.h"

#include "account/modquillbox.h"
#include "account/rememberedanswers.h"
#include "mailbox/mailbox.h"
#include "mailbox/messagetable.h"
#include "stores/settingsstore.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>

// The mailbox without a window, for the account ann/pw on a scripted server, with answers chosen
// by the test and remembered in a settings file of the test's own. What the mailbox logs is kept
// as one text, in the order the window's status log would show it. The mailbox waits for nobody;
// the steps here wait, within a time limit, for its job to end, so that a test reads like the
// conversation.
struct MailboxSession {
    ScriptedPop3Server server;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("Quillbox.ini"))};
    RememberedAnswers answers{store};
    RecordingQuestions questions;
    Mailbox mailbox{answers};
    modQuillbox account;
    Mailbox::Opened opened = Mailbox::Opened::Failed;
    QString log;
    QList<qint32> listed;   // entryListed, in order

    MailboxSession()
    {
        if (!server.listen() || !dir.isValid())
            qFatal("the scripted server or the settings folder cannot be set up");
        account = {serverKey(), QStringLiteral("ann"), QStringLiteral("pw"), true, 0};
        mailbox.setQuestions(&questions);
        // Long enough that only the path under test ends a wait.
        mailbox.setReplyTimeout(3000);
        QObject::connect(&mailbox, &Mailbox::logged, &mailbox, [this](const QString &piece) { log += piece; });
        QObject::connect(&mailbox, &Mailbox::entryListed, &mailbox, [this](qint32 n) { listed << n; });
    }

    // The server's address as the account names it, which is also its key for remembered answers.
    QString serverKey() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    // True when the mailbox was listed; how the Connect ended is kept in `opened`.
    bool open()
    {
        opened = Mailbox::Opened::Failed;
        QObject context;
        QObject::connect(&mailbox, &Mailbox::opened, &context, [this](Mailbox::Opened how) { opened = how; });
        if (!resultOf(mailbox.open(account)))
            return false;
        return opened == Mailbox::Opened::Listed;
    }
    bool retrieve(qint32 n)
    {
        if (MailboxJob *job = mailbox.retrieve(n))
            resultOf(job);
        return mailbox.table().isRetrieved(n);
    }
    std::optional<QByteArray> heldMessage(qint32 n)
    {
        resultOf(mailbox.fetchHeldMessage(n));
        return mailbox.heldMessage(n);
    }
    bool mark(const QList<qint32> &messages) { return succeeded(mailbox.markForDeletion(messages)); }
    bool reset() { return succeeded(mailbox.resetMarks()); }
    // Disconnect, and whatever follows it (marks carried out on a new connection) over.
    void disconnect()
    {
        mailbox.disconnectFromServer();
        settle();
    }
    // No job under way, and none about to start.
    bool settle(int limitMs = 15000)
    {
        return QTest::qWaitFor([this] { return !mailbox.isBusy(); }, limitMs);
    }
    Mailbox::State state() const { return mailbox.state(); }
    const MessageEntry &entry(qint32 n) const { return mailbox.messages().at(n); }
    qsizetype entries() const { return mailbox.messages().size() - 1; }   // entry 0 is never used
};
