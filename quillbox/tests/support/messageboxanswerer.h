#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers the program's modal message boxes while a test runs: each box that comes up is recorded
// (title and text) and closed with the button the test chose.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : answer(answer)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->windowTitle() + QLatin1String(": ") + box->text();
            icons << box->icon();
            defaults << (box->defaultButton() ? box->standardButton(box->defaultButton())
                                              : QMessageBox::NoButton);
            QAbstractButton *button = box->button(this->answer);
            if (!button)
                button = box->buttons().value(0);
            button->click();
        });
        timer.start();
    }

    QMessageBox::StandardButton answer;
    QStringList seen;   // "title: text" of every box answered
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButton> defaults;

private:
    QTimer timer;
};
