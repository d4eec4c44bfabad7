#pragma once

#include <QString>
#include <QStringView>

// At most this much of a link's target is shown, then "…": its host and the start of its path.
inline constexpr qsizetype MaximumShownTargetLength = 100;

// What the readable view writes after a link's text (`href` as the mail gives it, its entities
// undone), so that a person sees where the link goes:
// - " <https://deals.example/offer>" for a link to a web page (http, https) or to a mail address
//   (mailto), in ASCII, so that nothing in it can pass for something else: an international
//   host as "xn--…", other characters %-encoded; at most MaximumShownTargetLength characters, then
//   "…". Nothing when the text says that already.
// - Nothing for a target of any other kind (javascript:, data:, file:, a place in the same mail):
//   the view is plain text, where nothing can be followed, and such a target means nothing to a
//   person.
// - Then, when the text reads as an address (a web address such as "https://bank.example/login",
//   a host name such as "www.bank.example", a mail address) and the link leads to another host or
//   another mail address, a warning in square brackets: "[The link text shows www.bank.example,
//   but the link leads to evil.example.]", or "[… but the link does not lead there.]" for a target
//   of another kind. A host under the one shown counts as the same ("login.bank.example" for
//   "bank.example"), and so does either with "www." before it; a text that names the file the
//   link leads to ("report.pdf" for ".../report.pdf") is no host name.
// The warnings are translated (context "LinkTarget").
QString linkTargetNote(QStringView linkText, const QString &href);
