#pragma once

#include <QElapsedTimer>
#include <QListWidget>

// The list of subjects. Every entry begins with the blank that follows the colon of its Subject
// line, so the view's own type-ahead, which matches from an entry's first character, would find
// nothing: here the letters typed are matched against each entry without its leading blanks.
class SubjectList : public QListWidget
{
    Q_OBJECT
public:
    explicit SubjectList(QWidget *parent = nullptr);

    void keyboardSearch(const QString &search) override;

private:
    QString typed;
    QElapsedTimer sinceTyped;
};
