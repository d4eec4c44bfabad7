#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// HTML from a mail made fit for Qt's HTML reader, whose time grows with the square of the nesting
// depth (it walks up the open elements for every new one) and whose memory is about 100 bytes for
// each character of markup.

// How deep elements nest in what Qt's reader gets. Start tags deeper than this, and as many end
// tags after them, are dropped; their text stays.
inline constexpr int MaximumHtmlDepth = 64;

// About how many characters of HTML Qt's reader gets at a time.
inline constexpr qsizetype HtmlPieceCharacters = 16 * 1024;

// `html` rewritten, in pieces of about HtmlPieceCharacters, each a document of its own, handed to
// `read` in order. Every tag Qt's reader sees is one written here, so that it nests exactly as
// counted: a start tag with its attributes quoted anew (only "href" on "a", "style" anywhere,
// "colspan" and "rowspan" on cells: nothing else of a tag can load anything or change the text),
// an element without content as "<br/>", an end tag only for an open element (those opened
// after it are closed first), a lone "<" as "&lt;". Comments, declarations, and scripts, style
// sheets and titles with their content are left out; so is a tag cut short at the end. A piece
// ends before a tag, by preference one that starts or ends a block (a paragraph, a list item, a
// table cell), and the next one opens again, by name, the elements still open there.
void forEachHtmlPiece(QStringView html, const std::function<void(const QString &piece)> &read);
