#pragma once

#include <QTabBar>

// A row of tabs addressed by position from 1, as the window's pages are numbered. Click is
// raised whenever the selected tab changes.
class TabStrip : public QTabBar
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    void addTab(const QString &caption, const QString &toolTip);

    int SelectedItem() const;          // 1, 2, ...
    void SelectItem(int position);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
};
