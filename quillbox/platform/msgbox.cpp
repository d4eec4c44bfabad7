#include "platform/msgbox.h"

#include "quillbox_version.h"

#include <QMessageBox>

MsgBoxAnswer MsgBox(QWidget *parent, const QString &text, MsgBoxStyle style, const QString &title)
{
    const QString caption = title.isEmpty() ? QString::fromLatin1(VersionRecord::ProductName) : title;
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style) {
    case MsgBoxStyle::OkOnly:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return MsgBoxAnswer::Ok;
    case MsgBoxStyle::YesNoWarningYesDefault:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::No ? MsgBoxAnswer::No : MsgBoxAnswer::Yes;
    }
    return MsgBoxAnswer::Ok;
}
