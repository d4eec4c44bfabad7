#pragma once

#include "platform/typeahead.h"

#include <QListWidget>

// The list of subjects, whose type-ahead looks past each entry's leading blank.
class SubjectList : public QListWidget
{
    Q_OBJECT
public:
    explicit SubjectList(QWidget *parent = nullptr);

    void keyboardSearch(const QString &search) override;

private:
    TypeAhead typeAhead;
};
