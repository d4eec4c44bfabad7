#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps the controls of a window where WindowGeometry puts them whenever the window is resized.
// What the window holds below its designed area (a status line) spans the window's width at the
// bottom, at the height it asks for, and the window grows by that height: its smallest and default
// size is the designed size with that height added.
class DesignedLayout : public QObject
{
    Q_OBJECT
public:
    // Takes the geometry that each control WindowGeometry moves has now, found under `window` by
    // its object name, as its designed rectangle; call it once the controls are laid out as
    // designed.
    explicit DesignedLayout(QWidget *window, QWidget *below = nullptr);

    // The window's smallest and default size.
    QSize designedWindowSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int belowHeight() const;
    void place();

    QWidget *window;
    QPointer<QWidget> below;
    QList<std::pair<QPointer<QWidget>, QRect>> designed;
};
