// Saving the current message as the server holds it, and its attachments into a folder. The names
// the mail suggests are its sender's choice: they are made safe, and nothing is replaced unasked.
#include "window/frmquillbox.h"

#include "message/messagecontent.h"
#include "message/safefilename.h"
#include "message/savefile.h"
#include "message/saveplan.h"
#include "mailbox/mailboxjob.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString startFolder(const QString &lastFolder)
{
    if (!lastFolder.isEmpty())
        return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}
}

// The current message as the server holds it, handed to `save` once the mailbox has it. One
// retrieved for this is shown as a double-click would show it.
void frmQuillbox::withCurrentHeldMessage(const std::function<void(qint32 message, const QByteArray &held)> &save)
{
    const qint32 m = selectedMessage();
    if (m == 0)
        return;
    const bool kept = mailbox.messages()[m].Retrieved;
    const auto haveIt = [this, m, kept, save] {
        const MessageEntry &entry = mailbox.messages()[m];
        if (!kept && entry.Retrieved && selectedMessage() == m)
            showMessage(m);
        if (const std::optional<QByteArray> held = mailbox.heldMessage(m)) {
            save(m, *held);
            return;
        }
        // A connection that broke meanwhile has said why on the Status page already.
        if (entry.BodyRefused)
            MsgBox(this, tr("The server refused to send this message: %1").arg(entry.Body.trimmed()));
        else if (mailbox.state() == Mailbox::State::Disconnected && !mailbox.isBusy())
            MsgBox(this, tr("This message has to be retrieved from the server before it can be saved: connect, "
                            "then save it again."));
    };
    MailboxJob *fetching = mailbox.fetchHeldMessage(m);
    if (!fetching) {
        haveIt();
        return;
    }
    connect(fetching, &MailboxJob::finished, this, haveIt);
}

void frmQuillbox::saveMessage()
{
    withCurrentHeldMessage([this](qint32 m, const QByteArray &held) {
        const QString suggested = safeFileName(mailbox.messages()[m].Subject.trimmed() + QStringLiteral(".eml"),
                                               tr("message.eml"));
        // The dialog asks before it replaces a file.
        const QString path = QFileDialog::getSaveFileName(this, tr("Save Message"),
                                                          QDir(startFolder(lastFolder)).filePath(suggested),
                                                          tr("Mail messages (*.eml);;All files (*)"));
        if (path.isEmpty())
            return;
        lastFolder = QFileInfo(path).absolutePath();
        if (const std::optional<QString> problem = saveFile(path, held))
            MsgBox(this, *problem);
    });
}

void frmQuillbox::saveAttachments()
{
    withCurrentHeldMessage([this](qint32, const QByteArray &held) {
        const QList<Attachment> attachments = readMessageContent(held).attachments;
        if (attachments.isEmpty()) {
            MsgBox(this, tr("This message has no attachments."));
            return;
        }
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Save Attachments Into"),
                                                                 startFolder(lastFolder));
        if (folder.isEmpty())
            return;
        lastFolder = folder;
        const QList<SaveTarget> targets = planSaving(folder, attachments);
        QStringList problems;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (targets[i].exists
                && MsgBox(this, tr("%1 exists already. Replace it?").arg(QDir::toNativeSeparators(targets[i].path)),
                          MsgBoxStyle::YesNoWarningNoDefault)
                       != MsgBoxAnswer::Yes)
                continue;
            if (const std::optional<QString> problem = saveFile(targets[i].path, attachments[i].content))
                problems << *problem;
        }
        if (!problems.isEmpty())
            MsgBox(this, problems.join(u'\n'));
    });
}
