#include "app/quillboxapp.h"

QuillboxApp::QuillboxApp(SettingsStore &store, SecretStore &secrets)
    : account(store, secrets)
    , answers(store)
    , view(store)
    , box(answers)
    , form(settings, account, view, box)
{
}
