#include "message/htmltext.h"

#include <QStringList>
#include <QVariant>

OfflineTextDocument::OfflineTextDocument(QObject *parent) : QTextDocument(parent)
{
    setResourceProvider([](const QUrl &) { return QVariant(); });
}

QVariant OfflineTextDocument::loadResource(int, const QUrl &)
{
    return {};
}

QString plainTextFromHtml(const QString &html)
{
    OfflineTextDocument document;
    document.setHtml(html);
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);   // where a picture stood
    // The blanks between tags end up at the ends of lines, where nobody sees them.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines.join(u'\n');
}
