#pragma once

#include <QString>
#include <QStringView>

// Text from a message for a place that shows one line (a list entry, a detail box, a tool tip, a
// file name offered to save under): what the sender wrote, so that it cannot hide or reorder what
// the person reads. Control characters become the visible symbols of the Control Pictures block
// (U+2400 to U+2421); a tab or a line or paragraph separator becomes a blank. Bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069), which can make
// "exe.pdf" read backwards, are dropped. A NUL is shown, never an end.
QString oneLineField(QStringView text);
