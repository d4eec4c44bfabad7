// The table of messages as a control: type-ahead past the subjects' leading blank, in the order the
// rows are shown, and the three clicks on a header: sorted, reversed, the model's own order.
#include "platform/subjecttable.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Subjects as the list shows them, each with the blank after its colon, and a size beside it.
struct Rows {
    Rows()
    {
        const std::pair<const char *, int> rows[] = {
            {" First", 30}, {" Second", 10}, {" Third", 40}, {" (no subject)", 20}, {" second again", 50}};
        for (const auto &[subject, size] : rows) {
            auto *sizeItem = new QStandardItem;
            sizeItem->setData(size, Qt::DisplayRole);
            source.appendRow({new QStandardItem(QString::fromUtf8(subject)), sizeItem});
        }
        sorted.setSourceModel(&source);
        table.setModel(&sorted);
        table.resize(400, 300);
        table.show();
    }
    QStringList shownSubjects() const
    {
        QStringList shown;
        for (int row = 0; row < sorted.rowCount(); ++row)
            shown << sorted.index(row, 0).data().toString();
        return shown;
    }
    QStandardItemModel source;
    QSortFilterProxyModel sorted;
    SubjectTable table;
};

const QStringList serverOrder = {QStringLiteral(" First"), QStringLiteral(" Second"), QStringLiteral(" Third"),
                                 QStringLiteral(" (no subject)"), QStringLiteral(" second again")};

} // namespace

class SubjectTableTest : public QObject
{
    Q_OBJECT
private slots:
    void typeAheadLooksPastTheLeadingBlank_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("startRow");   // -1: no current row yet
        QTest::addColumn<bool>("sortedBySize");
        QTest::addColumn<QString>("found");   // the subject of the current row afterwards
        QTest::newRow("two letters") << "th" << 0 << false << " Third";
        QTest::newRow("no current row yet") << "s" << -1 << false << " Second";
        QTest::newRow("a letter again moves on") << "ss" << 0 << false << " second again";
        QTest::newRow("around the end") << "f" << 3 << false << " First";
        QTest::newRow("a stand-in") << "(" << 0 << false << " (no subject)";
        QTest::newRow("nothing matches: the row stays") << "zz" << 2 << false << " Third";
        // Shown by size: Second, (no subject), First, Third, second again. From First, "s" finds the
        // next subject with an s below it as shown, not as the model holds them.
        QTest::newRow("in the order shown") << "s" << 2 << true << " second again";
    }
    void typeAheadLooksPastTheLeadingBlank()
    {
        QFETCH(QString, typed);
        QFETCH(int, startRow);
        QFETCH(bool, sortedBySize);
        QFETCH(QString, found);
        Rows rows;
        if (sortedBySize)
            rows.table.sortByColumn(1, Qt::AscendingOrder);   // 10, 20, 30, 40, 50
        if (startRow >= 0)
            rows.table.setCurrentIndex(rows.sorted.index(startRow, 0));
        if (sortedBySize)
            QCOMPARE(rows.shownSubjects().at(2), QStringLiteral(" First"));
        QTest::keyClicks(&rows.table, typed);
        QCOMPARE(rows.table.currentIndex().data().toString(), found);
        QCOMPARE(rows.table.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(rows.table.selectionModel()->selectedRows().constFirst().row(), rows.table.currentIndex().row());
    }

    // A header clicked once sorts by its column, twice reverses the order, three times returns to
    // the model's own order, which is also where the table starts.
    void headerClicksSortReverseAndReturn()
    {
        Rows rows;
        QVERIFY(QTest::qWaitForWindowExposed(&rows.table));
        QCOMPARE(rows.shownSubjects(), serverOrder);
        QHeaderView *header = rows.table.header();
        const QPoint sizeHeader(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        const QStringList bySize = {QStringLiteral(" Second"), QStringLiteral(" (no subject)"), QStringLiteral(" First"),
                                    QStringLiteral(" Third"), QStringLiteral(" second again")};
        const QStringList reversed(bySize.crbegin(), bySize.crend());
        for (const QStringList &expected : {bySize, reversed, serverOrder}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
            QCOMPARE(rows.shownSubjects(), expected);
        }
        QCOMPARE(header->sortIndicatorSection(), -1);
    }

    // A column whose header gives sample texts starts as wide as the widest.
    void columnStartsAsWideAsItsSample()
    {
        QStandardItemModel source(0, 3);
        const QString sample(40, u'n');
        source.setHeaderData(1, Qt::Horizontal, u"nn\n"_s + sample + u"\nnnn"_s, SubjectTable::WidthSampleRole);
        SubjectTable table;
        table.setModel(&source);
        const int sampleWidth = table.fontMetrics().horizontalAdvance(sample);
        QVERIFY(sampleWidth > table.header()->defaultSectionSize());
        QVERIFY(table.header()->sectionSize(1) >= sampleWidth);
        QVERIFY(table.header()->sectionSize(1) < sampleWidth + 20);
        QCOMPARE(table.header()->sectionSize(2), table.header()->defaultSectionSize());
    }

    // The subject takes the width the other columns leave, as the table grows.
    void firstColumnTakesTheWidthLeft()
    {
        Rows rows;
        QHeaderView *header = rows.table.header();
        const int sizeColumn = header->sectionSize(1);
        for (const int width : {400, 700}) {
            rows.table.resize(width, 300);
            QTRY_COMPARE(header->length(), rows.table.viewport()->width());
            QCOMPARE(header->sectionSize(1), sizeColumn);
        }
    }
};

QTEST_MAIN(SubjectTableTest)
#include "tst_subjecttable.moc"
