/*
 * Keeps answers about servers as settings: the question picks the section, the account's place
 * comes before it, and the server is the key. An answer counts only while the stored value equals
 * the one given now.
 */
#include "account/rememberedanswers.h"

#include "account/settingsnames.h"
#include "stores/settingsstore.h"

RememberedAnswers::RememberedAnswers(SettingsStore &store, const QString &place)
    : store(store)
    , place(place)
{
}

QString RememberedAnswers::sectionOf(Question question) const
{
    return place + (question == Question::TrustCertificate ? SettingsNames::TrustedCertificates
                                                           : SettingsNames::PlainPasswordConsent);
}

bool RememberedAnswers::holds(Question question, const QString &server, const QString &value) const
{
    // An empty value never holds, because a server with nothing stored reads back as empty and
    // would otherwise match it.
    return !value.isEmpty() && store.GetSetting(sectionOf(question), server, QString()) == value;
}

std::optional<QString> RememberedAnswers::remember(Question question, const QString &server,
                                                   const QString &value)
{
    store.SaveSetting(sectionOf(question), server, value);
    return store.Flush();
}
