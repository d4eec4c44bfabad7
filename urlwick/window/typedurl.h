#pragma once

#include <QString>

// The URL that a person means by what they typed in the window. A text that names its scheme
// and authority ("https://...") is taken as typed, so that the control judges it and reports what
// is wrong with it; any other text is read as a browser reads it: "127.0.0.1:8080/page" and
// "example.com" as http, an absolute path as a file.
QString typedUrl(const QString &typed);
