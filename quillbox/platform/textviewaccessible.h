#pragma once

#include <QAccessibleWidget>

class TextView;

// What a screen reader meets in a TextView: a read-only, multi-line text box whose text, caret
// and selection it can read, move and scroll to, line by line or as a whole. The view keeps one
// string, so reading a line or a range copies only that piece.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextViewAccessible(TextView *view);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    using QAccessibleWidget::text;

private:
    TextView *view() const;
    qsizetype clamped(int offset) const;
};

// The factory that QAccessible::installFactory takes: a TextViewAccessible for every TextView.
QAccessibleInterface *accessibleTextView(const QString &className, QObject *object);
