#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Answers the program's file dialogs while a test runs, as a person would: each one that comes up
// is recorded (its title), taken to the folder, given the file's name in its name box, and
// accepted. The name is typed over whatever the dialog suggested, wherever the focus is.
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
            // A folder is chosen by going into it; a file by its folder, then its name.
            const QFileInfo chosen(this->choice);
            if (chosen.isDir()) {
                dialog->setDirectory(this->choice);
            } else {
                dialog->setDirectory(chosen.absolutePath());
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!name)
                    qFatal("the file dialog has no name box");
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, chosen.fileName());
            }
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
