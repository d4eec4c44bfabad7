#include "message/htmltext.h"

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
    return text;
}
