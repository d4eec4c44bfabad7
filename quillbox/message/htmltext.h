#pragma once

#include <QString>
#include <QTextDocument>

// A text document that loads nothing: no picture and no style sheet, from no file, no Qt resource
// and no network address. A plain QTextDocument reads "file:" and "qrc:" addresses itself and then
// asks a resource provider, its own or one set for the whole program; this one answers every
// request with nothing, so that HTML from a mail is safe to read and to lay out.
class OfflineTextDocument : public QTextDocument
{
public:
    explicit OfflineTextDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// The text a person reads in `html`, converted by Qt's HTML reader in an OfflineTextDocument, a
// piece at a time (forEachHtmlPiece(): nesting cut at MaximumHtmlDepth, so that time and memory
// grow with the length of the HTML alone; the pieces' texts joined by line ends): scripts,
// styles, the title and comments are no part of it; paragraphs, line breaks, list items and table
// cells each start a line; pictures leave nothing, nor do blanks at the ends of lines. After the
// text of each link comes where it leads, and a warning when its text shows another address
// (linkTargetNote()). Needs a QGuiApplication.
QString plainTextFromHtml(QStringView html);
