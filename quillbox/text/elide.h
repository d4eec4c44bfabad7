#pragma once

#include <QString>

// Text longer than `limit` characters, cut to its first `limit` and marked with an ellipsis, so
// that a hostile or broken header cannot make every repaint of a list or a box slow. A surrogate
// pair is never split.
QString elided(const QString &text, qsizetype limit);
