/*
 * Sets GMime up once per process, checks a charset name against the system's iconv, and takes over
 * strings that GMime allocated.
 */
#include "text/gmimesetup.h"

#include <iconv.h>

GMimeParserOptions *gmimeParserOptions()
{
    // A local static is initialised once even across threads, so g_mime_init runs once; the
    // options are never freed.
    static GMimeParserOptions *const options = [] {
        g_mime_init();
        GMimeParserOptions *made = g_mime_parser_options_new();
        const char *fallback[] = {"UTF-8", "windows-1252", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(made, fallback);
        return made;
    }();
    return options;
}

std::optional<QByteArray> systemCharset(const QByteArray &mailName)
{
    gmimeParserOptions();   // GMime's set-up makes its table of names anew: it comes first
    const QByteArray name = g_mime_charset_iconv_name(mailName.constData());
    const iconv_t converter = iconv_open("UTF-8", name.constData());
    // iconv_open fails with (iconv_t)-1; otherwise the converter is closed at once, since it is
    // only a test.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv_close(converter);
    return name;
}

QByteArray takeGMimeString(char *gmimeString)
{
    const QByteArray copy(gmimeString);
    g_free(gmimeString);
    return copy;
}
