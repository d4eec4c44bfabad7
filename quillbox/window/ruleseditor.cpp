/*
 * Shows an account's sender rules in a modal list, one line per rule in the order rules() gives
 * them, and removes the selected ones. A row's number is its rule's position in that order, so
 * removal maps selected rows back to a snapshot of rules() and then rebuilds the whole list. An
 * empty set of rules shows a single placeholder row in a disabled list, and the Remove button is
 * enabled only while some row is selected.
 */
#include "window/ruleseditor.h"

#include "account/senderrules.h"
#include "platform/msgbox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RulesEditor::RulesEditor(SenderRules &rules, QWidget *parent)
    : QDialog(parent)
    , rules(rules)
{
    setObjectName(QStringLiteral("dlgRules"));
    setWindowTitle(tr("Rules"));
    auto *intro = new QLabel(tr("Mail from these senders is marked for deletion, or never marked, as soon as it "
                                "is listed. Add rules from the list's context menu."),
                             this);
    intro->setWordWrap(true);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lstRules"));
    list->setAccessibleName(tr("Rules"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    remove = new QPushButton(tr("&Remove"), this);
    remove->setObjectName(QStringLiteral("cmdRemoveRule"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(remove, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &RulesEditor::removeChosen);
    connect(list, &QListWidget::itemSelectionChanged, this,
            [this] { remove->setEnabled(!list->selectedItems().isEmpty()); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(420, 300);
    showRules();
}

void RulesEditor::showRules()
{
    list->clear();
    for (const SenderRules::Rule &rule : rules.rules())
        list->addItem(SenderRules::describe(rule));
    if (list->count() == 0)
        list->addItem(tr("(no rules)"));
    // The list is disabled when it holds only the placeholder, so that row can never be chosen for
    // removal.
    list->setEnabled(!rules.rules().isEmpty());
    // Rebuilding clears the selection, so Remove starts out disabled again.
    remove->setEnabled(false);
}

void RulesEditor::removeChosen()
{
    // Rows index this snapshot, taken before any rule is removed, because each removal shifts the
    // positions in rules(). The bounds check skips rows that match no rule.
    const QList<SenderRules::Rule> all = rules.rules();
    QList<SenderRules::Rule> chosen;
    for (const QListWidgetItem *item : list->selectedItems()) {
        if (const int row = list->row(item); row >= 0 && row < all.size())
            chosen << all[row];
    }
    for (const SenderRules::Rule &rule : std::as_const(chosen)) {
        // Each failure is reported on its own and the remaining rules are still removed; the list
        // rebuilt afterwards shows the rules that are left.
        if (const std::optional<QString> problem = rules.remove(rule))
            MsgBox(this, *problem);
    }
    showRules();
}
