#include "app/quillboxapp.h"

QuillboxApp::QuillboxApp(SettingsStore &store, SecretStore &secrets)
    : account(store, secrets)
    , answers(store)
    , box(answers)
    , form(settings, account, box)
{
}
