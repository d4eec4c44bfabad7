/*
 * Checks resizeRule, which maps a window's outer height, width, client height and show state to
 * one of three actions: lay out the document box and the two rows, snap the outer height up, or
 * leave the window as is. Each row pairs one input with the exact action expected. QCOMPARE relies
 * on the variant's equality, and on the toString below for its failure message.
 */
#include "layout/resizerule.h"

#include <QTest>

Q_DECLARE_METATYPE(WindowSize)
Q_DECLARE_METATYPE(ResizeAction)

namespace QTest {
// QTest prints this text when two actions differ. It returns a qstrdup buffer because QTest frees
// the result with delete[].
template <>
char *toString(const ResizeAction &action)
{
    if (const auto *layout = std::get_if<RowsLayout>(&action)) {
        return qstrdup(QByteArray("layout document " + QByteArray::number(layout->documentWidth)
                                  + " x " + QByteArray::number(layout->documentHeight)
                                  + ", rows at " + QByteArray::number(layout->upperRowTop)
                                  + " and " + QByteArray::number(layout->lowerRowTop))
                               .constData());
    }
    if (const auto *snap = std::get_if<SnapOuterHeight>(&action))
        return qstrdup(QByteArray("snap to " + QByteArray::number(snap->outerHeight)).constData());
    return qstrdup("leave as is");
}
} // namespace QTest

class TestResizeRule : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
};

// In each laid-out row the upper row sits 1350 twips and the lower row 950 twips above the outer
// bottom. The box is the client height less 1000, capped at the upper row's top and floored at 0.
// For 6870 and 6465 that gives 5520, 5920 and 5465.
void TestResizeRule::rule_data()
{
    using enum WindowShowState;
    QTest::addColumn<WindowSize>("size");
    QTest::addColumn<ResizeAction>("action");

    // The design client area under a 405-twip title bar and borders.
    QTest::newRow("design size")
            << WindowSize{6870, 9015, 6465, Normal}
            << ResizeAction{RowsLayout{9015, 5465, 5520, 5920}};
    QTest::newRow("just above the limit")
            << WindowSize{2001, 9015, 1596, Normal}
            << ResizeAction{RowsLayout{9015, 596, 651, 1051}};
    QTest::newRow("wider: only the document's width follows")
            << WindowSize{6870, 15000, 6465, Normal}
            << ResizeAction{RowsLayout{15000, 5465, 5520, 5920}};
    QTest::newRow("maximized and tall")
            << WindowSize{15360, 19200, 14955, Maximized}
            << ResizeAction{RowsLayout{19200, 13955, 14010, 14410}};
    // In the Normal state an outer height of 2000 or less snaps to 2001, whatever the client
    // height.
    QTest::newRow("at the limit snaps") << WindowSize{2000, 9015, 1595, Normal}
                                        << ResizeAction{SnapOuterHeight{2001}};
    QTest::newRow("far below snaps") << WindowSize{450, 9015, 45, Normal}
                                     << ResizeAction{SnapOuterHeight{2001}};
    QTest::newRow("minimized and low is left") << WindowSize{405, 2400, 0, Minimized}
                                               << ResizeAction{LeaveAsIs{}};
    // A minimized or maximized window is not snapped however low it is. A tall minimized window is
    // still laid out, as the last row shows.
    QTest::newRow("maximized and low is left") << WindowSize{1800, 9015, 1395, Maximized}
                                               << ResizeAction{LeaveAsIs{}};
    // Title bar and borders taller than the space under the document: the box shrinks to
    // nothing instead of getting a negative height.
    QTest::newRow("frame taller than 1000 twips")
            << WindowSize{2100, 9015, 900, Normal} << ResizeAction{RowsLayout{9015, 0, 750, 1150}};
    // No title bar at all: the box stops at the top of the upper row.
    QTest::newRow("no frame")
            << WindowSize{6465, 9015, 6465, Normal} << ResizeAction{RowsLayout{9015, 5115, 5115, 5515}};
    QTest::newRow("frame of 350 twips")
            << WindowSize{6815, 9015, 6465, Normal} << ResizeAction{RowsLayout{9015, 5465, 5465, 5865}};
    // The negative width and client height come out as 0, while the rows still follow the outer
    // height: 2400 less 1350 is 1050.
    QTest::newRow("no client area reported")
            << WindowSize{2400, -15, -30, Minimized} << ResizeAction{RowsLayout{0, 0, 1050, 1450}};
}

void TestResizeRule::rule()
{
    QFETCH(WindowSize, size);
    QFETCH(ResizeAction, action);
    QCOMPARE(resizeRule(size), action);
}

QTEST_GUILESS_MAIN(TestResizeRule)
#include "tst_resizerule.moc"
