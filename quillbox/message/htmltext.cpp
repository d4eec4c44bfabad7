#include "message/htmltext.h"

#include "message/htmlpieces.h"
#include "message/linktarget.h"

#include <QStringList>
#include <QTextBlock>
#include <QVariant>

namespace {

// A link's text in the document: where it ends and where it leads.
struct LinkRun {
    int start = 0;
    int end = 0;
    QString href;
};

// The links of `document`, in order, one run for each stretch of text within a paragraph that
// leads to one target.
QList<LinkRun> linkRunsOf(const QTextDocument &document)
{
    QList<LinkRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool runInBlock = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href.isEmpty()) {
                runInBlock = false;
                continue;
            }
            const int end = fragment.position() + fragment.length();
            if (runInBlock && runs.last().href == href && runs.last().end == fragment.position()) {
                runs.last().end = end;
            } else {
                runs.append({fragment.position(), end, href});
                runInBlock = true;
            }
        }
    }
    return runs;
}

// The document's text, with each link's target after it. A position in the document is the
// same in its plain text.
QString textWithLinkTargets(const QTextDocument &document)
{
    const QString text = document.toPlainText();
    QString written;
    qsizetype from = 0;
    for (const LinkRun &run : linkRunsOf(document)) {
        QString linkText = text.sliced(run.start, run.end - run.start);
        linkText.remove(QChar::ObjectReplacementCharacter);
        written += QStringView(text).sliced(from, run.end - from);
        written += linkTargetNote(linkText, run.href);
        from = run.end;
    }
    written += QStringView(text).sliced(from);
    return written;
}

} // namespace

OfflineTextDocument::OfflineTextDocument(QObject *parent) : QTextDocument(parent)
{
    setResourceProvider([](const QUrl &) { return QVariant(); });
}

QVariant OfflineTextDocument::loadResource(int, const QUrl &)
{
    return {};
}

QString plainTextFromHtml(QStringView html)
{
    QStringList pieces;
    forEachHtmlPiece(html, [&pieces](const QString &piece) {
        OfflineTextDocument document;
        document.setHtml(piece);
        // A table open across the end of a piece ends one there and starts one in the next, and
        // each writes an empty line: the line end that joins the pieces is enough.
        QString text = textWithLinkTargets(document);
        qsizetype start = 0;
        while (start < text.size() && text[start] == u'\n')
            ++start;
        qsizetype end = text.size();
        while (end > start && text[end - 1] == u'\n')
            --end;
        if (end > start)
            pieces.append(text.sliced(start, end - start));
    });
    QString text = pieces.join(u'\n');
    pieces.clear();
    text.remove(QChar::ObjectReplacementCharacter);   // where a picture stood
    // The blanks between tags end up at the ends of lines, where nobody sees them.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines.join(u'\n');
}
