#pragma once

#include <QString>

class QWidget;

// The modal message box. Without a title of its own it shows the program's name.
enum class MsgBoxStyle { OkOnly, YesNoWarningYesDefault, YesNoWarningNoDefault, YesNoCancelQuestion,
                         YesToAllNoWarningNoDefault };
enum class MsgBoxAnswer { Ok, Yes, YesToAll, No, Cancel };

MsgBoxAnswer MsgBox(QWidget *parent, const QString &text, MsgBoxStyle style = MsgBoxStyle::OkOnly,
                    const QString &title = QString());
