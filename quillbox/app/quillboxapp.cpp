#include "app/quillboxapp.h"

#include "account/settingsnames.h"

QuillboxApp::QuillboxApp(SettingsStore &store, SecretStore &secrets)
    : account(store, secrets)
    , answers(store)
    , view(store)
    , rules(store, SettingsNames::Rules)
    , box(answers)
    , form(settings, account, view, rules, box)
{
    box.setRules(&rules);
}
