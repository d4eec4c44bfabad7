/*
 * Sorts a reply's status line into Ok, Error or Neither by its first word.
 */
#include "text/statusline.h"

namespace {
bool isStatus(QByteArrayView line, QByteArrayView word)
{
    // For "+OKAY" the byte after "+OK" is 'A', not a blank, so the line is neither.
    return line.startsWith(word) && (line.size() == word.size() || line[word.size()] == ' ');
}
}

StatusKind statusKind(QByteArrayView line)
{
    if (isStatus(line, "+OK"))
        return StatusKind::Ok;
    if (isStatus(line, "-ERR"))
        return StatusKind::Error;
    return StatusKind::Neither;
}
