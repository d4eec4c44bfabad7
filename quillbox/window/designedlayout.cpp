/*
 * Records each moving control's rectangle once. On every resize it has WindowGeometry place the
 * controls in the area above the below widget, and it pins that widget to the bottom at its hinted
 * height.
 */
#include "window/designedlayout.h"

#include "window/windowgeometry.h"

#include <QEvent>
#include <QWidget>

DesignedLayout::DesignedLayout(QWidget *window, QWidget *below)
    : QObject(window)
    , window(window)
    , below(below)
{
    for (const QString &name : WindowGeometry::movingControls()) {
        if (auto *control = window->findChild<QWidget *>(name))
            designed.append({control, control->geometry()});
    }
    window->setMinimumSize(designedWindowSize());
    window->installEventFilter(this);
    place();
}

QSize DesignedLayout::designedWindowSize() const
{
    return WindowGeometry::DesignedSize + QSize(0, belowHeight());
}

int DesignedLayout::belowHeight() const
{
    // A below widget never given, or deleted since, adds no height.
    return below ? below->sizeHint().height() : 0;
}

bool DesignedLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void DesignedLayout::place()
{
    const QSize area = window->size() - QSize(0, belowHeight());
    for (const auto &[control, rect] : std::as_const(designed)) {
        // A control deleted since construction is skipped, because its QPointer is null.
        if (control)
            control->setGeometry(WindowGeometry::place(control->objectName(), rect, area));
    }
    // The below widget never starts above the designed area's bottom, even in a window shorter
    // than its minimum.
    if (below)
        below->setGeometry(0, qMax(area.height(), WindowGeometry::DesignedSize.height()), window->width(), belowHeight());
}
