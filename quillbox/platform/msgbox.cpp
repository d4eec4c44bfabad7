/*
 * Shows a modal QMessageBox in one of the MsgBoxStyle layouts and maps the button pressed to a
 * MsgBoxAnswer.
 */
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
        // OkOnly answers Ok however the box was closed.
        return MsgBoxAnswer::Ok;
    case MsgBoxStyle::YesNoWarningYesDefault:
    case MsgBoxStyle::YesNoWarningNoDefault:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(style == MsgBoxStyle::YesNoWarningYesDefault ? QMessageBox::Yes
                                                                          : QMessageBox::No);
        // Escape, and closing the window, count as No, so a warning is not accepted by dismissing
        // it.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MsgBoxAnswer::Yes : MsgBoxAnswer::No;
    case MsgBoxStyle::YesToAllNoWarningNoDefault:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        // Any result but Yes or YesToAll, escape included, is No.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgBoxAnswer::Yes;
        case QMessageBox::YesToAll:
            return MsgBoxAnswer::YesToAll;
        default:
            return MsgBoxAnswer::No;
        }
    case MsgBoxStyle::YesNoCancelQuestion:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes is the default here, unlike in the warnings; Escape or closing the window gives
        // Cancel.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgBoxAnswer::Yes;
        case QMessageBox::No:
            return MsgBoxAnswer::No;
        default:
            return MsgBoxAnswer::Cancel;
        }
    }
    // Reached only for a style value outside the enumerators.
    return MsgBoxAnswer::Ok;
}
