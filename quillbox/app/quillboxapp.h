#pragma once

#include "account/accountsettings.h"
#include "account/modquillbox.h"
#include "account/rememberedanswers.h"
#include "account/senderrules.h"
#include "account/viewsettings.h"
#include "mailbox/mailbox.h"
#include "window/frmquillbox.h"

class SecretStore;
class SettingsStore;

// Quillbox as a program, built on the stores it is handed (the user's own, or a test's): the
// account's settings, the answers remembered per server, the mailbox, and the window that shows
// them. The window builds none of these; it is handed them here.
class QuillboxApp
{
public:
    QuillboxApp(SettingsStore &store, SecretStore &secrets);

    frmQuillbox &window() { return form; }
    Mailbox &mailbox() { return box; }
    const modQuillbox &accountSettings() const { return settings; }

private:
    modQuillbox settings;
    AccountSettings account;
    RememberedAnswers answers;
    ViewSettings view;
    SenderRules rules;
    Mailbox box;
    frmQuillbox form;   // last: it goes first, before what it shows
};
