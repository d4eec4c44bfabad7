// Connect and Disconnect, and the list of subjects the mailbox fills.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/tabstrip.h"
#include "platform/subjectlist.h"
#include "platform/textview.h"
#include "text/elide.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

void frmQuillbox::cmdConnect_Click()
{
    if (!mailbox.canConnect())
        return;
    // What the person typed is never thrown away unasked.
    if (settingsEdited()) {
        switch (MsgBox(this, tr("The settings on the Settings page have changed and are not saved.\n\n"
                                "Save them and connect with them? No connects with the saved settings."),
                       MsgBoxStyle::YesNoCancelQuestion)) {
        case MsgBoxAnswer::Yes:
            cmdSave_Click();
            break;
        case MsgBoxAnswer::Cancel:
            return;
        default:
            break;
        }
    }
    lstHeaders->clear();
    txtOutput->clear();
    txtStatus->clear();
    txtFrom->clear();
    txtDate->clear();
    txtBytes->clear();
    mailbox.clearMessages();
    cmdSave->setEnabled(false);
    // One load of the settings; the connection uses what it loaded. The window may have been
    // closed while the secret store was asked.
    if (!EnsureSettings() || closeRequested || !mailbox.canConnect())
        return;
    mailbox.open(mod);
}

void frmQuillbox::onOpened(Mailbox::Opened opened)
{
    switch (opened) {
    case Mailbox::Opened::Listed:
        showPendingSubjects();
        lstHeaders->setCurrentRow(0);
        break;
    case Mailbox::Opened::Failed:
        showPage(2);   // the reason is on the Status page
        break;
    case Mailbox::Opened::Empty:
    case Mailbox::Opened::Stopped:
        break;
    }
}

void frmQuillbox::cmdDC_Click()
{
    mailbox.disconnectFromServer();
}

bool frmQuillbox::Form_Unload()
{
    return mailbox.close();
}

void frmQuillbox::onStateChanged(Mailbox::State state)
{
    // However the listing ends, what was listed is shown and no progress is.
    if (state == Mailbox::State::Ready || state == Mailbox::State::Disconnected) {
        showPendingSubjects();
        showProgress({});
    }
    updateEnabledState();
}

// The entry's line in the list: the subject, or what stands in for it. Its tool tip shows the
// subject, sender and date decoded and whole (up to the bound every field has), then the fields as
// they were sent when they read differently.
void frmQuillbox::listEntry(qint32 message)
{
    const MessageEntry &entry = mailbox.messages()[message];
    // A stand-in lines up with the subjects, which keep the blank after their colon.
    QString shown = elided(entry.Subject, ShownFieldLimit);
    if (!entry.HeaderRefused.isEmpty())
        shown = u' ' + tr("(header not available: %1)").arg(elided(entry.HeaderRefused, ShownFieldLimit));
    else if (!entry.HasSubject)
        shown = u' ' + tr("(no subject)");
    auto *item = new QListWidgetItem(shown);

    QStringList tip;
    if (entry.HeaderRefused.isEmpty()) {
        tip << tr("Subject:") + elided(entry.Subject, ShownFieldLimit) << tr("From:") + elided(entry.From, ShownFieldLimit)
            << tr("Date:") + elided(entry.Date, ShownFieldLimit);
        const QStringList decoded{u"From:"_s + entry.From, u"Subject:"_s + entry.Subject, u"Date:"_s + entry.Date};
        if (std::any_of(entry.FieldsAsSent.cbegin(), entry.FieldsAsSent.cend(),
                        [&decoded](const QString &field) { return !decoded.contains(field); })) {
            tip << QString() << tr("As sent:");
            for (const QString &field : entry.FieldsAsSent)
                tip << elided(field, ShownFieldLimit);
        }
    } else {
        tip << elided(entry.HeaderRefused, ShownFieldLimit);
    }
    // As rich text the tip wraps, so a long subject is read whole; the fields are escaped.
    QStringList lines;
    for (const QString &line : std::as_const(tip))
        lines << line.toHtmlEscaped();
    item->setToolTip(u"<p style=\"white-space:pre-wrap\">"_s + lines.join(u"<br>"_s) + u"</p>"_s);
    pendingEntries.append(item);
    if (!subjectBatchTimer.isActive())
        subjectBatchTimer.start();
}

void frmQuillbox::showPendingSubjects()
{
    subjectBatchTimer.stop();
    for (QListWidgetItem *item : std::as_const(pendingEntries))
        lstHeaders->addItem(item);
    pendingEntries.clear();
}
