#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

// Where the window's controls go as the window grows. Its designed size, 9330 x 6720 twips, is also
// the smallest: there every control keeps exactly its designed rectangle. Made larger, the list of
// messages takes the extra width and part of the extra height; the sender, date and size boxes
// under it move down with its bottom, the sender and date boxes share the extra width (the sender
// two thirds) and the size box moves to the right end keeping its width; the tab strip and its
// pages move down with them and take the rest of the height and the extra width, the settings
// frame staying its size in the middle of its page; the Readable switch stays at the right end of
// the row of tabs; the buttons keep their places.
class WindowGeometry
{
public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr QSize DesignedSize{9330 / TwipsPerPixel, 6720 / TwipsPerPixel};
    // The list's share of the extra height, in percent; the pages get the rest.
    static constexpr int ListSharePercent = 40;

    // The rectangle of the control named `name` (its object name), designed at `designed` in its
    // parent, when the designed area of the window is `window`. A window smaller than designed
    // counts as designed. A control the rule does not name keeps its designed rectangle.
    static QRect place(QStringView name, const QRect &designed, const QSize &window);

    // The object names of the controls that move or grow.
    static QList<QString> movingControls();
};
