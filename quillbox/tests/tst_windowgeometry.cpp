// Where the window's controls go as it grows: every designed rectangle at the designed size and
// below it, the extra width and height shared out above it, and the status line kept below.
#include "window/designedlayout.h"
#include "window/windowgeometry.h"

#include <QLabel>
#include <QStatusBar>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

struct Control {
    QString name;
    QString parent;   // empty: the window itself
    QRect designed;
};

// The window's controls as designed, each in its parent.
const QList<Control> &designedControls()
{
    static const QList<Control> controls = {
        {u"cmdConnect"_s, {}, twips(120, 120, 1215, 495)},
        {u"cmdDelete"_s, {}, twips(120, 765, 1215, 495)},
        {u"cmdRset"_s, {}, twips(120, 1395, 1215, 495)},
        {u"cmdDC"_s, {}, twips(120, 2040, 1215, 495)},
        {u"lstHeaders"_s, {}, twips(1440, 0, 7815, 1845)},
        {u"txtFrom"_s, {}, twips(1440, 2040, 3255, 495)},
        {u"txtDate"_s, {}, twips(4800, 2040, 2775, 495)},
        {u"txtBytes"_s, {}, twips(7680, 2040, 1575, 495)},
        {u"tabOutput"_s, {}, twips(120, 2640, 9135, 3975)},
        {u"fraHolder(0)"_s, {}, twips(240, 3120, 8775, 3375)},
        {u"fraHolder(1)"_s, {}, twips(240, 3120, 8775, 3375)},
        {u"fraHolder(2)"_s, {}, twips(240, 3120, 8775, 3375)},
        {u"txtOutput"_s, u"fraHolder(0)"_s, twips(0, 0, 8775, 3375)},
        {u"txtStatus"_s, u"fraHolder(1)"_s, twips(0, 0, 8775, 3375)},
        {u"fraTab(0)"_s, u"fraHolder(2)"_s, twips(1680, 0, 5175, 2895)},
        {u"txtServer"_s, u"fraTab(0)"_s, twips(1080, 360, 3975, 375)},
        {u"cmdSave"_s, u"fraTab(0)"_s, twips(3240, 2280, 1215, 495)},
        // Sized to its caption, at the right end of the row of tabs.
        {u"chkReadable"_s, {}, QRect(539, 182, 70, 20)},
    };
    return controls;
}

std::map<QString, QRect> placed(const QSize &window)
{
    std::map<QString, QRect> rects;
    for (const Control &control : designedControls())
        rects[control.name] = WindowGeometry::place(control.name, control.designed, window);
    return rects;
}

// Two pages overlap the tab strip and each other by design, and the Readable switch lies on the
// row of tabs: what overlaps as designed may overlap, nothing else.
bool overlapsAsDesigned(const Control &a, const Control &b)
{
    return a.designed.intersects(b.designed);
}

} // namespace

class WindowGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void designedSizeAndSmallerKeepEveryRectangle_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("designed") << QSize(622, 448);
        QTest::newRow("smaller") << QSize(400, 300);
        QTest::newRow("lower") << QSize(622, 300);
        QTest::newRow("narrower") << QSize(500, 448);
    }
    void designedSizeAndSmallerKeepEveryRectangle()
    {
        QFETCH(QSize, window);
        QCOMPARE(WindowGeometry::DesignedSize, QSize(622, 448));
        const std::map<QString, QRect> rects = placed(window);
        for (const Control &control : designedControls())
            QCOMPARE(rects.at(control.name), control.designed);
    }

    // Twice the designed size: 622 more pixels of width, 448 more of height, 179 of them (40 %)
    // for the list.
    void largerWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("the list: all the width, 40 % of the height") << u"lstHeaders"_s << QRect(96, 0, 521 + 622, 123 + 179);
        QTest::newRow("sender: down, two thirds of the width") << u"txtFrom"_s << QRect(96, 136 + 179, 217 + 414, 33);
        QTest::newRow("date: down, right, a third") << u"txtDate"_s << QRect(320 + 414, 136 + 179, 185 + 208, 33);
        QTest::newRow("size: down, at the right end") << u"txtBytes"_s << QRect(512 + 622, 136 + 179, 105, 33);
        QTest::newRow("tab strip: down, the rest") << u"tabOutput"_s << QRect(8, 176 + 179, 609 + 622, 265 + 269);
        QTest::newRow("a page") << u"fraHolder(1)"_s << QRect(16, 208 + 179, 585 + 622, 225 + 269);
        QTest::newRow("the body fills its page") << u"txtOutput"_s << QRect(0, 0, 585 + 622, 225 + 269);
        QTest::newRow("settings frame: its size, in the middle") << u"fraTab(0)"_s << QRect(112 + 311, 0, 345, 193);
        QTest::newRow("inside the settings frame") << u"txtServer"_s << twips(1080, 360, 3975, 375);
        QTest::newRow("Readable: right end of the tab row") << u"chkReadable"_s << QRect(539 + 622, 182 + 179, 70, 20);
        QTest::newRow("a button keeps its place") << u"cmdDC"_s << twips(120, 2040, 1215, 495);
    }
    void largerWindow()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QCOMPARE(placed(QSize(1244, 896)).at(name), rect);
    }

    // At any larger size every control stays inside its parent, the list and the tab strip keep
    // their margins to the window's edges, the list gets its share of the height, and nothing
    // overlaps that did not overlap as designed.
    void growthKeepsTheLayout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("one pixel more") << QSize(623, 449);
        QTest::newRow("wider") << QSize(1000, 448);
        QTest::newRow("taller") << QSize(622, 1000);
        QTest::newRow("full HD") << QSize(1920, 1040);
        QTest::newRow("4K") << QSize(3840, 2100);
    }
    void growthKeepsTheLayout()
    {
        QFETCH(QSize, window);
        const std::map<QString, QRect> rects = placed(window);
        const QSize extra = window - WindowGeometry::DesignedSize;
        QCOMPARE(rects.at(u"lstHeaders"_s).height() - 123, extra.height() * 40 / 100);
        QCOMPARE(window.width() - rects.at(u"lstHeaders"_s).right(), 622 - 96 - 521 + 1);
        QCOMPARE(window.height() - rects.at(u"tabOutput"_s).bottom(), 448 - 176 - 265 + 1);
        for (const Control &control : designedControls()) {
            const QRect room = control.parent.isEmpty() ? QRect(QPoint(), window) : QRect(QPoint(), rects.at(control.parent).size());
            QVERIFY2(room.contains(rects.at(control.name)), qPrintable(control.name));
            for (const Control &other : designedControls()) {
                if (&other == &control || other.parent != control.parent)
                    continue;
                QVERIFY2(rects.at(control.name).intersects(rects.at(other.name)) == overlapsAsDesigned(control, other),
                         qPrintable(control.name + u" and "_s + other.name));
            }
        }
    }

    // The layout keeps a window's controls where the rule puts them as the window is resized, and
    // a status line below them at the window's full width; the window grows by its height.
    void layoutFollowsTheWindow()
    {
        QWidget window;
        std::map<QString, QWidget *> widgets;
        for (const Control &control : designedControls()) {
            QWidget *parent = control.parent.isEmpty() ? &window : widgets.at(control.parent);
            auto *widget = new QWidget(parent);
            widget->setObjectName(control.name);
            widget->setGeometry(control.designed);
            widgets[control.name] = widget;
        }
        auto *status = new QStatusBar(&window);
        status->addWidget(new QLabel(u"Listing: 1,200 of 5,000"_s));
        const DesignedLayout layout(&window, status);
        const int statusHeight = status->sizeHint().height();
        QVERIFY(statusHeight > 0);
        QCOMPARE(layout.designedWindowSize(), QSize(622, 448 + statusHeight));
        QCOMPARE(window.minimumSize(), layout.designedWindowSize());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.resize(1244, 896 + statusHeight);
        QCOMPARE(widgets.at(u"lstHeaders"_s)->geometry(), QRect(96, 0, 1143, 302));   // it moved
        for (const Control &control : designedControls())
            QCOMPARE(widgets.at(control.name)->geometry(), WindowGeometry::place(control.name, control.designed, QSize(1244, 896)));
        QCOMPARE(status->geometry(), QRect(0, 896, 1244, statusHeight));

        window.resize(layout.designedWindowSize());
        for (const Control &control : designedControls())
            QCOMPARE(widgets.at(control.name)->geometry(), control.designed);
        QCOMPARE(status->geometry(), QRect(0, 448, 622, statusHeight));
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "tst_windowgeometry.moc"
