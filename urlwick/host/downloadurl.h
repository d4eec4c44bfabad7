#pragma once

#include "result.h"

#include <QUrl>

// The URL that a download target names, or why no download can be started for it. Surrounding
// blanks are ignored; http, https and file URLs are accepted, and http and https need a host.
Result<QUrl> downloadUrlFrom(const QString &target);
