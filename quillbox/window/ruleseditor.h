#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class SenderRules;

// The rules on senders of an account, listed one a line in the person's words, each removable.
class RulesEditor : public QDialog
{
    Q_OBJECT
public:
    RulesEditor(SenderRules &rules, QWidget *parent = nullptr);

private:
    void showRules();
    void removeChosen();

    SenderRules &rules;
    QListWidget *list = nullptr;
    QPushButton *remove = nullptr;
};
