#include "message/safefilename.h"

#include "text/asciicase.h"

#include <QCoreApplication>

namespace {

constexpr qsizetype MaximumNameBytes = 255;
// Longer than this, what follows the last dot is no extension worth keeping whole.
constexpr qsizetype MaximumExtensionBytes = 32;

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isKeptOutByWindows(char16_t c)
{
    return QStringView(u"<>:\"|?*").contains(QChar(c));
}

QString withoutUnsafeCharacters(QStringView name)
{
    QString kept;
    kept.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        if (ch.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            kept += name.sliced(i, 2);
            ++i;
        } else if (ch.isSurrogate() || isControl(ch.unicode()) || isBidiControl(ch.unicode())) {
            continue;
        } else {
            kept += isKeptOutByWindows(ch.unicode()) ? QChar(u'_') : ch;
        }
    }
    return kept;
}

bool isBlankOrDot(QChar ch)
{
    return ch == u'.' || ch.isSpace();
}

QString trimmedOfBlanksAndDots(QString name)
{
    qsizetype start = 0;
    while (start < name.size() && isBlankOrDot(name[start]))
        ++start;
    qsizetype end = name.size();
    while (end > start && isBlankOrDot(name[end - 1]))
        --end;
    return name.sliced(start, end - start);
}

bool isDeviceName(QStringView name)
{
    // Windows reads "CON.txt" and "CON .txt" as the device CON too.
    QStringView base = name.first(name.contains(u'.') ? name.indexOf(u'.') : name.size());
    while (!base.isEmpty() && base.back() == u' ')
        base.chop(1);
    for (const QStringView device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (equalsIgnoringAsciiCase(base, device))
            return true;
    }
    if (base.size() != 4 || !(startsWithIgnoringAsciiCase(base, u"COM") || startsWithIgnoringAsciiCase(base, u"LPT")))
        return false;
    const QChar number = base[3];
    return (number >= u'0' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' || number == u'\u00B3';
}

qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

// Where the extension starts ("a.tar.gz" at ".gz"), or the end when there is none worth keeping.
qsizetype extensionStart(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || utf8Size(QStringView(name).sliced(dot)) > MaximumExtensionBytes)
        return name.size();
    return dot;
}

// `stem` cut at a character's end so that `stem` and `tail` together fit.
QString cutToFit(QString stem, const QString &tail)
{
    const qsizetype room = MaximumNameBytes - utf8Size(tail);
    while (!stem.isEmpty() && utf8Size(stem) > room)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    while (!stem.isEmpty() && isBlankOrDot(stem.back()))
        stem.chop(1);
    return stem + tail;
}

QString cutToSize(const QString &name)
{
    if (utf8Size(name) <= MaximumNameBytes)
        return name;
    const qsizetype extension = extensionStart(name);
    return cutToFit(name.first(extension), name.sliced(extension));
}

} // namespace

QString safeFileName(QStringView wanted, const QString &fallback)
{
    const qsizetype lastSeparator = qMax(wanted.lastIndexOf(u'/'), wanted.lastIndexOf(u'\\'));
    QString name = trimmedOfBlanksAndDots(withoutUnsafeCharacters(wanted.sliced(lastSeparator + 1)));
    if (name.isEmpty())
        return fallback;
    if (isDeviceName(name))
        name.prepend(u'_');
    return cutToSize(name);
}

QString numberedFileName(const QString &safeName, int number)
{
    const qsizetype extension = extensionStart(safeName);
    return cutToFit(safeName.first(extension), QStringLiteral(" (%1)").arg(number) + safeName.sliced(extension));
}

QString messageFileName(QStringView subject, const QString &fallback)
{
    QString words = subject.toString();
    words.replace(u'/', u'_').replace(u'\\', u'_');
    // Made safe before the extension goes on: a subject of blanks and dots would otherwise leave
    // ".eml", whose dot is dropped as a leading one, and the name would be "eml".
    const QString stem = safeFileName(words, fallback);
    return safeFileName(stem + QStringLiteral(".eml"), stem);
}

QString messageFileName(QStringView subject)
{
    return messageFileName(subject, QCoreApplication::translate("SafeFileName", "message"));
}
