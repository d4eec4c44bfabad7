#include "window/windowgeometry.h"

#include <array>

namespace {

// What the window has beyond its designed size, and how it is shared out.
struct Extra {
    explicit Extra(const QSize &window)
        : width(qMax(0, window.width() - WindowGeometry::DesignedSize.width()))
        , list(qMax(0, window.height() - WindowGeometry::DesignedSize.height()) * WindowGeometry::ListSharePercent / 100)
        , body(qMax(0, window.height() - WindowGeometry::DesignedSize.height()) - list)
        , from(width * 2 / 3)
        , date(width - from)
    {
    }
    int width;
    int list;   // the list's part of the extra height
    int body;   // the pages' part
    int from;   // the sender box's part of the extra width
    int date;   // the date box's part
};

// How far a control moves and how much it grows.
struct Shift {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Rule {
    const char16_t *name;
    Shift (*shift)(const Extra &);
};

const std::array rules = {
    Rule{u"lstHeaders", [](const Extra &e) { return Shift{0, 0, e.width, e.list}; }},
    Rule{u"txtFrom", [](const Extra &e) { return Shift{0, e.list, e.from, 0}; }},
    Rule{u"txtDate", [](const Extra &e) { return Shift{e.from, e.list, e.date, 0}; }},
    Rule{u"txtBytes", [](const Extra &e) { return Shift{e.width, e.list, 0, 0}; }},
    Rule{u"tabOutput", [](const Extra &e) { return Shift{0, e.list, e.width, e.body}; }},
    Rule{u"fraHolder(0)", [](const Extra &e) { return Shift{0, e.list, e.width, e.body}; }},
    Rule{u"fraHolder(1)", [](const Extra &e) { return Shift{0, e.list, e.width, e.body}; }},
    Rule{u"fraHolder(2)", [](const Extra &e) { return Shift{0, e.list, e.width, e.body}; }},
    // The body and the status log fill their pages, which grow as above.
    Rule{u"txtOutput", [](const Extra &e) { return Shift{0, 0, e.width, e.body}; }},
    Rule{u"txtStatus", [](const Extra &e) { return Shift{0, 0, e.width, e.body}; }},
    Rule{u"fraTab(0)", [](const Extra &e) { return Shift{e.width / 2, 0, 0, 0}; }},
    Rule{u"chkReadable", [](const Extra &e) { return Shift{e.width, e.list, 0, 0}; }},
};

} // namespace

QRect WindowGeometry::place(QStringView name, const QRect &designed, const QSize &window)
{
    for (const Rule &rule : rules) {
        if (name == QStringView(rule.name)) {
            const Shift shift = rule.shift(Extra(window));
            return {designed.x() + shift.left, designed.y() + shift.top, designed.width() + shift.width,
                    designed.height() + shift.height};
        }
    }
    return designed;
}

QList<QString> WindowGeometry::movingControls()
{
    QList<QString> names;
    for (const Rule &rule : rules)
        names << QString::fromUtf16(rule.name);
    return names;
}
