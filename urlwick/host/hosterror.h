#pragma once

#include <QString>

// The numbers that the host gives its errors. Zero means no error.
enum class ErrorNumber : int {
    None = 0,
    // A download that cannot be started.
    NoUrl,
    MalformedUrl,
    UnsupportedScheme,
    // A download that started and ended without its document.
    DownloadFailed,
    DownloadTimedOut,
    DocumentTooLarge,
    // A cancel that finds nothing to stop.
    NoPendingDownload,
    // A saved property value that cannot be converted to the property's type.
    TypeMismatch,
    Overflow,
};

// A failure raised by the host: what went wrong, as a number and a text for the user.
struct HostError {
    ErrorNumber number = ErrorNumber::None;
    QString description;
};
