#pragma once

#include <QString>
#include <QStringView>

// A file name made from one the sender of a mail chose, safe to create in the folder the person
// picked, here and on the systems the file may travel to:
// - only what follows the last "/" or "\" counts, so that no path leads elsewhere;
// - control characters (C0, DEL, C1) and bidirectional controls (U+202A to U+202E, U+2066 to
//   U+2069, which can make "exe.pdf" read backwards) are dropped, as are halves of a surrogate pair;
// - the characters Windows keeps out of names, < > : " | ? *, become "_";
// - blanks and dots at either end are dropped: leading dots would hide the file, and Windows drops
//   trailing ones itself, so that "a.exe." is "a.exe" there;
// - a name Windows keeps for a device (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, COM and
//   LPT with a superscript 1, 2 or 3, CONIN$, CONOUT$; in any case, with or without an extension,
//   so "nul.txt" too) gets a "_" in front;
// - the name is cut to 255 bytes of UTF-8 in front of its extension, never inside a character.
// When nothing is left, `fallback`, which must be safe itself (the program's own words).
// A safe name stays as it is.
QString safeFileName(QStringView wanted, const QString &fallback);

// `safeName` with a number that tells it from others of the same name: "a.pdf" and 2 give
// "a (2).pdf". Still at most 255 bytes of UTF-8.
QString numberedFileName(const QString &safeName, int number);

// The name offered for saving a message as a file: its subject made safe, with ".eml" after it
// ("Lunch on Friday.eml"). A subject is no path: its slashes become "_" like the other characters
// Windows keeps out ("Invoice 03_2024.eml"). A subject that leaves nothing safe gives `fallback`,
// which must be safe itself, with ".eml"; without one, "message" (translated, context
// "SafeFileName").
QString messageFileName(QStringView subject, const QString &fallback);
QString messageFileName(QStringView subject);
