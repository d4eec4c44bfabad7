// Saving the current message as the server holds it, and its attachments into a folder. The names
// the mail suggests are its sender's choice: they are made safe, and nothing is replaced unasked.
#include "window/frmquillbox.h"

#include "mailbox/messagetable.h"
#include "message/messagecontent.h"
#include "message/safefilename.h"
#include "message/savefile.h"
#include "message/saveplan.h"
#include "mailbox/mailboxjob.h"
#include "platform/msgbox.h"
#include "platform/statusline.h"
#include "window/attachmentsaver.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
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
    const bool kept = mailbox.table().isRetrieved(m);
    const auto haveIt = [this, m, kept, save] {
        const MessageTable::RetrievedMessage retrieved = mailbox.table().retrieved(m);
        if (!kept && mailbox.table().isRetrieved(m) && selectedMessage() == m)
            showMessage(m);
        if (const std::optional<QByteArray> held = mailbox.heldMessage(m)) {
            save(m, *held);
            return;
        }
        // A connection that broke meanwhile has said why on the Status page already.
        if (retrieved.BodyRefused)
            MsgBox(this, tr("The server refused to send this message: %1").arg(retrieved.Body.trimmed()));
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
        const QString suggested = messageFileName(mailbox.messages()[m].Subject().trimmed(), tr("message.eml"));
        // The dialog asks before it replaces a file.
        const QString path = QFileDialog::getSaveFileName(this, tr("Save Message"),
                                                          QDir(startFolder(lastFolder)).filePath(suggested),
                                                          tr("Mail messages (*.eml);;All files (*)"));
        if (path.isEmpty())
            return;
        lastFolder = QFileInfo(path).absolutePath();
        if (const std::optional<QString> problem = saveFile(path, held)) {
            statusLine->showFailure(*problem);
            MsgBox(this, *problem);
            return;
        }
        statusLine->showDone(StatusLine::savedTo(QDir::toNativeSeparators(path)));
    });
}

void frmQuillbox::saveAttachments()
{
    withCurrentHeldMessage([this](qint32, const QByteArray &held) {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Save Attachments Into"),
                                                                 startFolder(lastFolder));
        if (folder.isEmpty())
            return;
        lastFolder = folder;
        saveInto(folder, held);
    });
}

// Many attachments are written a few at a time, with progress and Stop; a file that is there
// already is replaced only when the person agrees.
void frmQuillbox::saveInto(const QString &folder, const QByteArray &held)
{
    QList<Attachment> attachments = readMessageContent(held).attachments;
    if (attachments.isEmpty()) {
        MsgBox(this, tr("This message has no attachments."));
        return;
    }
    QList<QByteArray> contents;
    contents.reserve(attachments.size());
    for (Attachment &attachment : attachments)
        contents << std::exchange(attachment.content, {});
    const QList<SaveTarget> targets = planSaving(folder, attachments);
    auto *saver = new AttachmentSaver(targets, std::move(contents), [this](const QString &path) {
        switch (MsgBox(this, tr("%1 exists already. Replace it?").arg(QDir::toNativeSeparators(path)),
                       MsgBoxStyle::YesToAllNoWarningNoDefault)) {
        case MsgBoxAnswer::Yes:
            return AttachmentSaver::Replace::Yes;
        case MsgBoxAnswer::YesToAll:
            return AttachmentSaver::Replace::YesToAll;
        default:
            return AttachmentSaver::Replace::No;
        }
    }, this);
    auto *progress = new QProgressDialog(tr("Saving attachments…"), tr("Stop"), 0, int(targets.size()), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, saver, &AttachmentSaver::stop);
    connect(saver, &AttachmentSaver::progress, progress, [progress](qsizetype saved) { progress->setValue(int(saved)); });
    connect(saver, &AttachmentSaver::finished, this,
            [this, saver, progress, folder](qsizetype written, const QStringList &problems) {
                progress->deleteLater();
                saver->deleteLater();
                statusLine->showDone(tr("Saved %n attachment(s) to %1", nullptr, int(written))
                                         .arg(QDir::toNativeSeparators(folder)));
                if (!problems.isEmpty()) {
                    statusLine->showFailure(problems.first());
                    MsgBox(this, problems.join(u'\n'));
                }
            });
    saver->start();
}
