/*
 * A status bar with a warning icon and one line of plain text kept fitted to its width. present()
 * records the kind and the full text, shows the icon only for a failure, and puts the full text in
 * the tool tip and the accessible name. fitText() elides the shown copy in the middle, and the
 * event filter calls it again on each resize of the label.
 */
#include "platform/statusline.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>

StatusLine::StatusLine(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    warning = new QLabel(this);
    warning->setObjectName(QStringLiteral("statusWarning"));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    warning->setAccessibleName(tr("Failure"));
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("statusText"));
    message->setTextFormat(Qt::PlainText);
    // The text is fitted to the line, so it asks for no width of its own.
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message->installEventFilter(this);
    addWidget(warning);
    addWidget(message, 1);
    warning->hide();
}

void StatusLine::showActivity(const QString &text)
{
    present(Kind::Activity, text);
}

void StatusLine::showDone(const QString &text)
{
    present(Kind::Done, text);
}

void StatusLine::showFailure(const QString &text)
{
    present(Kind::Failure, text);
}

void StatusLine::clear()
{
    present(Kind::Nothing, {});
}

QString StatusLine::connectingTo(const QString &server)
{
    return tr("Connecting to %1…").arg(server);
}

QString StatusLine::listing(qint64 listed, qint64 count)
{
    // %L groups digits by the locale: 1234 of 5000 reads "Listing: 1,234 of 5,000" in English.
    return tr("Listing: %L1 of %L2").arg(listed).arg(count);
}

QString StatusLine::savedTo(const QString &path)
{
    return tr("Saved to %1").arg(path);
}

void StatusLine::present(Kind kind, const QString &text)
{
    shownKind = kind;
    // The full text is kept because the label holds only the elided one, and each refit starts
    // from it.
    shown = text;
    warning->setVisible(kind == Kind::Failure);
    message->setToolTip(text);
    message->setAccessibleName(text);
    fitText();
}

void StatusLine::fitText()
{
    message->setText(message->fontMetrics().elidedText(shown, Qt::ElideMiddle, message->contentsRect().width()));
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == message && event->type() == QEvent::Resize)
        fitText();
    return QStatusBar::eventFilter(watched, event);
}
