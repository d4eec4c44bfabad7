#include "account/rememberedanswers.h"

#include "account/settingsnames.h"
#include "stores/settingsstore.h"

namespace {
const QString &sectionOf(RememberedAnswers::Question question)
{
    return question == RememberedAnswers::Question::TrustCertificate ? SettingsNames::TrustedCertificates
                                                                     : SettingsNames::PlainPasswordConsent;
}
}

RememberedAnswers::RememberedAnswers(SettingsStore &store)
    : store(store)
{
}

bool RememberedAnswers::holds(Question question, const QString &server, const QString &value) const
{
    return !value.isEmpty() && store.GetSetting(sectionOf(question), server, QString()) == value;
}

std::optional<QString> RememberedAnswers::remember(Question question, const QString &server,
                                                   const QString &value)
{
    store.SaveSetting(sectionOf(question), server, value);
    return store.Flush();
}
