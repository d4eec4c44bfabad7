#include "platform/tabstrip.h"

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
