#include "text/gmimesetup.h"

GMimeParserOptions *gmimeParserOptions()
{
    static GMimeParserOptions *const options = [] {
        g_mime_init();
        GMimeParserOptions *made = g_mime_parser_options_new();
        const char *fallback[] = {"UTF-8", "windows-1252", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(made, fallback);
        return made;
    }();
    return options;
}

QByteArray takeGMimeString(char *gmimeString)
{
    const QByteArray copy(gmimeString);
    g_free(gmimeString);
    return copy;
}
