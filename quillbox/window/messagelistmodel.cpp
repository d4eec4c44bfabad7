#include "window/messagelistmodel.h"

#include "mailbox/messagetable.h"
#include "platform/subjecttable.h"
#include "text/elide.h"
#include "text/messagedate.h"
#include "text/messageheader.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QStyle>
#include <QFont>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The roles by which a row shows its mark; a mark changes nothing a row is sorted by.
const QList<int> markRoles = {Qt::FontRole, Qt::ForegroundRole, Qt::AccessibleTextRole,
                              Qt::AccessibleDescriptionRole};
}

MessageListModel::MessageListModel(const MessageTable *table, QObject *parent)
    : QAbstractTableModel(parent)
    , table(table)
    , warningIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
    batchTimer.setSingleShot(true);
    batchTimer.setInterval(BatchIntervalMs);
    connect(&batchTimer, &QTimer::timeout, this, &MessageListModel::showListed);
}

void MessageListModel::setPalette(const QPalette &newPalette)
{
    palette = newPalette;
    if (shownRows > 0)
        emit dataChanged(index(0, 0), index(shownRows - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

void MessageListModel::entryListed(qint32 message)
{
    listedUpTo = qMax(listedUpTo, message);
    if (!batchTimer.isActive())
        batchTimer.start();
}

// One insertion for the whole batch, so that the view lays itself out once per batch.
void MessageListModel::showListed()
{
    batchTimer.stop();
    const int listed = int(qMin<qsizetype>(listedUpTo, table->count()));
    if (listed <= shownRows)
        return;
    beginInsertRows({}, shownRows, listed - 1);
    shownRows = listed;
    endInsertRows();
}

void MessageListModel::entryChanged(qint32 message)
{
    if (message < 1 || message > shownRows)
        return;
    emit dataChanged(index(message - 1, 0), index(message - 1, ColumnCount - 1), markRoles);
}

void MessageListModel::entriesResized(qint32 first)
{
    if (first < 1 || first > shownRows)
        return;
    const int column = int(Column::Size);
    emit dataChanged(index(first - 1, column), index(shownRows - 1, column), {Qt::DisplayRole, SortKeyRole});
}

void MessageListModel::reset()
{
    beginResetModel();
    batchTimer.stop();
    shownRows = 0;
    listedUpTo = 0;
    endResetModel();
}

qint32 MessageListModel::messageOf(const QModelIndex &index)
{
    QModelIndex source = index;
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    const auto *model = qobject_cast<const MessageListModel *>(source.model());
    return model && model->entryAt(source) ? source.row() + 1 : 0;
}

QModelIndex MessageListModel::indexOf(qint32 message, Column column) const
{
    if (message < 1 || message > shownRows)
        return {};
    return index(message - 1, int(column));
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows;
}

int MessageListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
}

// The entry a row shows; none past the rows or past the table, which the mailbox may have emptied
// before the model is reset.
const MessageEntry *MessageListModel::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= shownRows || !table->contains(index.row() + 1))
        return nullptr;
    return &table->at(index.row() + 1);
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    const MessageEntry *entry = entryAt(index);
    if (!entry)
        return {};
    const qint32 message = index.row() + 1;
    const auto column = Column(index.column());
    const bool suspect = entry->JudgedSpam || entry->FailedCheck || entry->SenderInDisguise;
    switch (role) {
    case Qt::DisplayRole:
        return shownText(message, column);
    case Qt::ToolTipRole:
        return toolTip(message);
    case Qt::DecorationRole:
        return column == Column::Subject && suspect ? warningIcon : QVariant();
    case Qt::AccessibleTextRole:
        if (column == Column::Subject && suspect)
            return accessibleText(message);
        return entry->Deleted ? markedData(message, column, role) : QVariant();
    case SortKeyRole:
        return sortKey(message, column);
    case Qt::TextAlignmentRole:
        return column == Column::Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return entry->Deleted ? markedData(message, column, role) : QVariant();
    }
}

// A marked row keeps its text and its place; it is struck through and greyed, and announced as
// marked in every column.
QVariant MessageListModel::markedData(qint32 message, Column column, int role) const
{
    switch (role) {
    case Qt::FontRole: {
        // Only the strike-out is set: the view's own font gives the rest.
        QFont struck;
        struck.setStrikeOut(true);
        return struck;
    }
    case Qt::ForegroundRole:
        return palette.brush(QPalette::Disabled, QPalette::Text);
    case Qt::AccessibleTextRole:
        return tr("%1, marked for deletion").arg(shownText(message, column));
    case Qt::AccessibleDescriptionRole:
        return tr("Marked for deletion");
    default:
        return {};
    }
}

// The subject reads as the list has always shown it, a stand-in lined up with the subjects, which
// keep the blank after their colon.
QString MessageListModel::shownText(qint32 message, Column column) const
{
    const MessageEntry &entry = table->at(message);
    switch (column) {
    case Column::Subject:
        if (const QString refusal = table->headerRefusalOf(message); !refusal.isEmpty())
            return u' ' + tr("(header not available: %1)").arg(elided(refusal, ShownFieldLimit));
        if (!entry.HasSubject)
            return u' ' + tr("(no subject)");
        return elided(entry.Subject(), ShownFieldLimit);
    case Column::From:
        return elided(entry.From(), ShownFieldLimit);
    case Column::Date: {
        // In the person's time and manner, short; a date that names no time as it was sent.
        const QString date = entry.Date();
        if (const QDateTime sent = messageDate(date); sent.isValid())
            return QLocale().toString(sent.toLocalTime(), QLocale::ShortFormat);
        return elided(date, ShownFieldLimit);
    }
    case Column::Size:
        return sizeText(entry.Bytes);
    }
    return {};
}

QVariant MessageListModel::sortKey(qint32 message, Column column) const
{
    const MessageEntry &entry = table->at(message);
    switch (column) {
    case Column::Subject:
    case Column::From:
        return shownText(message, column);
    case Column::Date:
        if (const QDateTime sent = messageDate(entry.Date()); sent.isValid())
            return sent;
        return {};
    case Column::Size:
        return qint64(entry.Bytes);
    }
    return {};
}

// The subject, sender and date decoded and whole (up to the bound every field has), then the
// fields as they were sent when they read differently. As rich text the tip wraps, so a long
// subject is read whole; the fields are escaped.
// What speaks against a message, in words: the server's verdict, failed checks of its sender, and
// a display name that passes for another address.
QStringList MessageListModel::suspicions(qint32 message) const
{
    const MessageTable::Suspicion why = table->suspicionOf(message);
    QStringList lines;
    if (why.verdict.judgedSpam) {
        lines << (why.verdict.score ? tr("The server judged: spam, score %1").arg(QLocale().toString(*why.verdict.score, 'f', 1))
                                    : tr("The server judged: spam"));
    }
    for (const FailedCheck &check : why.verdict.failedChecks) {
        const QString method = methodName(check.method);
        lines << (check.domain.isEmpty() ? tr("%1 failed").arg(method) : tr("%1 failed for %2").arg(method, check.domain));
    }
    if (!why.disguise.isEmpty())
        lines << tr("The name shows %1, but the mail comes from %2").arg(why.disguise, table->at(message).senderAddress());
    return lines;
}

// The first column as read aloud: the subject, its mark, and what speaks against it.
QString MessageListModel::accessibleText(qint32 message) const
{
    const MessageEntry &entry = table->at(message);
    QString text = shownText(message, Column::Subject);
    if (entry.Deleted)
        text = tr("%1, marked for deletion").arg(text);
    if (entry.JudgedSpam)
        text = tr("%1, judged spam by the server").arg(text);
    if (entry.FailedCheck)
        text = tr("%1, a check of its sender failed").arg(text);
    if (entry.SenderInDisguise)
        text = tr("%1, its sender's name is another address").arg(text);
    return text;
}

QString MessageListModel::toolTip(qint32 message) const
{
    const MessageEntry &entry = table->at(message);
    const auto shown = [&entry](const QString &field) {
        return entry.FieldsCut && field.size() >= HeaderField::keptLimit
            ? tr("%1, cut at %2 characters").arg(elided(field, ShownFieldLimit)).arg(HeaderField::keptLimit)
            : elided(field, ShownFieldLimit);
    };
    QStringList tip = suspicions(message);
    if (!tip.isEmpty())
        tip << QString();
    const QString refusal = table->headerRefusalOf(message);
    if (refusal.isEmpty()) {
        tip << tr("Subject:") + shown(entry.Subject()) << tr("From:") + shown(entry.From())
            << tr("Date:") + shown(entry.Date());
        if (const QStringList asSent = table->fieldsAsSentOf(message); !asSent.isEmpty()) {
            tip << QString() << tr("As sent:");
            for (const QString &field : asSent)
                tip << shown(field);
        }
    } else {
        tip << elided(refusal, ShownFieldLimit);
    }
    QStringList lines;
    for (const QString &line : std::as_const(tip))
        lines << line.toHtmlEscaped();
    return u"<p style=\"white-space:pre-wrap\">"_s + lines.join(u"<br>"_s) + u"</p>"_s;
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto column = Column(section);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Column::Subject:
            return tr("Subject");
        case Column::From:
            return tr("From");
        case Column::Date:
            return tr("Date");
        case Column::Size:
            return tr("Size");
        }
        return {};
    case Qt::InitialSortOrderRole:
        // Weeding a mailbox starts from the largest and the newest.
        return int(column == Column::Date || column == Column::Size ? Qt::DescendingOrder : Qt::AscendingOrder);
    case Qt::TextAlignmentRole:
        return column == Column::Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case SubjectTable::WidthSampleRole:
        switch (column) {
        case Column::Subject:
            return {};
        case Column::From:
            return QString(20, u'n');   // about twenty characters of a name or an address
        case Column::Date:
            return QLocale().toString(QDateTime(QDate(2024, 12, 30), QTime(23, 59)), QLocale::ShortFormat);
        case Column::Size:
            return sizeText(999) + u'\n' + sizeText(999'900'000);
        }
        return {};
    default:
        return {};
    }
}
