// Triage: marking what the person does not want, by sender or by the server's verdict, and the
// rules that do it as each listing ends. The rules are the account's (SenderRules); the window only
// offers them on the list's context menu and edits them.
#include "window/frmquillbox.h"

#include "account/senderrules.h"
#include "platform/msgbox.h"
#include "platform/statusline.h"
#include "platform/subjecttable.h"
#include "text/mailaddress.h"
#include "window/ruleseditor.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

void frmQuillbox::createTriageActions()
{
    // Each entry pairs the member that receives the action with its object name and menu text;
    // every action starts disabled and stays so until other code enables it.
    const std::pair<QAction **, std::pair<const char *, QString>> actions[] = {
        {&actBlockSender, {"actBlockSender", tr("Always mark mail from this sender")}},
        {&actBlockDomain, {"actBlockDomain", tr("Always mark mail from this domain")}},
        {&actTrustSender, {"actTrustSender", tr("Never mark mail from this sender")}},
        {&actMarkSender, {"actMarkSender", tr("Mark every message from this sender")}},
        {&actMarkServerSpam, {"actMarkServerSpam", tr("Mark every message the server judged spam")}},
    };
    for (const auto &[action, nameAndText] : actions) {
        *action = new QAction(nameAndText.second, this);
        (*action)->setObjectName(QLatin1String(nameAndText.first));
        (*action)->setEnabled(false);
    }
    connect(actBlockSender, &QAction::triggered, this, [this] { addRuleForChosen(SenderRules::Kind::BlockedSender); });
    connect(actBlockDomain, &QAction::triggered, this, [this] { addRuleForChosen(SenderRules::Kind::BlockedDomain); });
    connect(actTrustSender, &QAction::triggered, this, [this] { addRuleForChosen(SenderRules::Kind::TrustedSender); });
    connect(actMarkSender, &QAction::triggered, this, &frmQuillbox::markFromChosenSenders);
    connect(actMarkServerSpam, &QAction::triggered, this, &frmQuillbox::markServerSpam);
    // The separator sets these entries apart from any actions the list already carries.
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    lstHeaders->addActions({separator, actBlockSender, actBlockDomain, actTrustSender, actMarkSender, actMarkServerSpam});
}

// The senders' addresses of the chosen messages, each once.
QStringList frmQuillbox::chosenSenders() const
{
    QStringList senders;
    for (const qint32 n : selectedMessages()) {
        const QString address = mailbox.messages()[n].senderAddress();
        if (!address.isEmpty() && !senders.contains(address, Qt::CaseInsensitive))
            senders << address;
    }
    return senders;
}

// A rule for each chosen sender (or their domains), kept for this account; a rule that marks is
// followed at once on what is listed, as the next listing would.
void frmQuillbox::addRuleForChosen(SenderRules::Kind kind)
{
    const QStringList senders = chosenSenders();
    QStringList added;
    for (const QString &address : senders) {
        // A domain rule stores the address's domain, and the rule is skipped when none can be
        // taken from it.
        const QString value = kind == SenderRules::Kind::BlockedDomain ? addressDomain(address) : address;
        if (value.isEmpty())
            continue;
        // A rule that could not be kept is still counted as added, because it holds for the
        // session.
        if (const std::optional<QString> problem = rules->add({kind, value})) {
            MsgBox(this, tr("The rule holds until Quillbox ends, but could not be kept: %1").arg(*problem));
        }
        added << SenderRules::describe({kind, value});
    }
    if (added.isEmpty())
        return;
    statusLine->showDone(added.join(QLatin1StringView("; ")));
    // A trusted-sender rule marks nothing; a blocking rule re-checks every listed message against
    // all rules, so mail caught by older blocking rules is marked too.
    if (kind != SenderRules::Kind::TrustedSender)
        markWhere([this](const MessageEntry &entry) {
            const SenderRules::Decision decision = rules->decide(entry.senderAddress());
            return decision == SenderRules::Decision::BlockedSender || decision == SenderRules::Decision::BlockedDomain;
        });
}

void frmQuillbox::markFromChosenSenders()
{
    const QStringList senders = chosenSenders();
    // The senders are captured by reference, which works because markWhere finishes before this
    // function returns. With no chosen senders nothing matches, and the status line says there is
    // nothing more to mark.
    markWhere([&senders](const MessageEntry &entry) {
        const QString address = entry.senderAddress();
        // sameAddress decides equality here, not the case-insensitive match used when the list was
        // built.
        return std::any_of(senders.cbegin(), senders.cend(),
                           [&address](const QString &sender) { return sameAddress(address, sender); });
    });
}

// Never a trusted sender's.
void frmQuillbox::markServerSpam()
{
    markWhere([this](const MessageEntry &entry) {
        // A trusted rule overrides the server's spam verdict.
        return entry.JudgedSpam && rules->decide(entry.senderAddress()) != SenderRules::Decision::Trusted;
    });
}

void frmQuillbox::markWhere(const std::function<bool(const MessageEntry &)> &wanted)
{
    QList<qint32> chosen;
    const QVector<MessageEntry> &messages = mailbox.messages();
    // The loop starts at 1 because entry 0 of the table is never a message. Messages already
    // marked are skipped, so a repeated request reports that there is nothing more to mark.
    for (qint32 n = 1; n < messages.size(); ++n) {
        if (!messages[n].Deleted && wanted(messages[n]))
            chosen << n;
    }
    if (chosen.isEmpty()) {
        statusLine->showDone(tr("Nothing more to mark"));
        return;
    }
    // Progress is shown only when the mailbox accepts the request. For example, three messages
    // gives "Marking 3 messages".
    if (mailbox.markForDeletion(chosen))
        statusLine->showActivity(chosen.size() == 1 ? tr("Marking 1 message")
                                                    : tr("Marking %n messages", nullptr, int(chosen.size())));
}

void frmQuillbox::cmdRules_Click()
{
    // The dialog edits the account's rules in place, so changes apply to later listings and triage
    // actions without anything being copied back.
    RulesEditor editor(*rules, this);
    editor.exec();
}

void frmQuillbox::setRules(SenderRules *accountRules)
{
    // The other methods here use rules without checking it, so this must be called before they
    // run.
    rules = accountRules;
    // Signals from the box are blocked while the stored choice is loaded, so loading it is not
    // treated as a change by the person.
    const QSignalBlocker loading(chkMarkSpam);
    chkMarkSpam->setChecked(rules->marksServerSpam());
}

void frmQuillbox::chkMarkSpam_Click()
{
    if (const std::optional<QString> problem = rules->setMarksServerSpam(chkMarkSpam->isChecked()))
        MsgBox(this, tr("The choice holds until Quillbox ends, but could not be kept: %1").arg(*problem));
}

// Shown as the listing ends, in place of the number of messages listed (onOpened).
void frmQuillbox::showMarkedByRule(qint32 fromBlocked, qint32 judgedSpam)
{
    // The total is the sum of the two counts: 3 and 2 give "Marked 5 by rule: 3 from blocked
    // senders, 2 judged spam by the server". The text is kept in markedByRule as well as shown.
    markedByRule = tr("Marked %1 by rule: %2 from blocked senders, %3 judged spam by the server")
                       .arg(fromBlocked + judgedSpam).arg(fromBlocked).arg(judgedSpam);
    statusLine->showDone(markedByRule);
}
