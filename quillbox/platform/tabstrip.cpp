#include "platform/tabstrip.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    connect(this, &QTabBar::currentChanged, this, &TabStrip::Click);
}

void TabStrip::addTab(const QString &caption, const QString &toolTip)
{
    const int index = QTabBar::addTab(caption);
    setTabToolTip(index, toolTip);
}

int TabStrip::SelectedItem() const
{
    return currentIndex() + 1;
}

void TabStrip::SelectItem(int position)
{
    setCurrentIndex(position - 1);
}

// The strip is as large as the pages it carries: below the row of tabs it draws the panel that
// the pages are laid over.
void TabStrip::paintEvent(QPaintEvent *event)
{
    QStyleOptionTabWidgetFrame panel;
    panel.initFrom(this);
    panel.shape = shape();
    const int tabRowHeight = count() > 0 ? tabRect(0).height() : 0;
    panel.rect = rect().adjusted(0, tabRowHeight - 1, 0, 0);
    panel.tabBarSize = QSize(width(), tabRowHeight);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, panel);
    painter.end();
    QTabBar::paintEvent(event);
}
