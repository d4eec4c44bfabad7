#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the program's file dialogs while a test runs: each one that comes up is recorded (its
// title) and accepted with the file or folder the test chose.
class FileDialogAnswerer : public QObject
{
public:
    explicit FileDialogAnswerer(const QString &choice)
        : choice(choice)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->result() != 0 || handled.contains(dialog))
                return;
            handled << dialog;
            seen << dialog->windowTitle();
            // A folder is chosen by going into it; a file by its name.
            if (QFileInfo(this->choice).isDir())
                dialog->setDirectory(this->choice);
            else
                dialog->selectFile(this->choice);
            QMetaObject::invokeMethod(dialog, "accept");   // a slot, protected in C++
        });
        timer.start();
    }

    QString choice;
    QStringList seen;   // the title of every dialog answered

private:
    QTimer timer;
    QList<QObject *> handled;
};
