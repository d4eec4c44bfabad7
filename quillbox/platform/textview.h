#pragma once

#include "text/lineindex.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QTextLayout;

// A read-only, multi-line text box without word wrap, made for very long texts: it keeps the
// caller's string (shared, not copied), indexes where the lines begin and lays out only the
// lines on screen. The user scrolls, selects with the mouse or with Shift and the movement keys,
// and copies; only the program changes the text. Actions added to the view (addAction) follow
// Copy and Select All in its context menu.
class TextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);

    // Replaces the whole text; the view shares the string with the caller.
    void setPlainText(const QString &text);
    // Adds `piece` right after the current text, with nothing between or after. A view that
    // showed the end keeps showing it.
    void append(const QString &piece);
    QString toPlainText() const;
    void clear();

    void selectAll();
    void copy() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TextViewAccessible;
    struct Piece;

    std::vector<Piece> layoutLine(qsizetype line, qreal fromX, qreal untilX, qsizetype untilOffset = -1) const;
    std::unique_ptr<QTextLayout> layoutText(qsizetype from, qsizetype to) const;
    qsizetype pieceStart(qsizetype line, qsizetype piece) const;
    bool isLong(qsizetype line) const;
    qreal estimatedCharWidth(qsizetype line) const;
    qreal measuredWidth(qsizetype line) const;
    qreal viewLeft() const;
    void remeasure();
    void widenTo(qreal width);
    void updateScrollRanges();

    int lineHeight() const;
    int fullyVisibleLines() const;
    qsizetype offsetAt(QPoint viewportPos) const;
    qsizetype offsetOnLine(qsizetype line, qreal x) const;
    qreal xOf(qsizetype offset) const;

    std::pair<qsizetype, qsizetype> selection() const;
    qsizetype cursorMovedBy(int key, bool control) const;
    void moveCursor(qsizetype offset, bool keepAnchor);
    void ensureCursorVisible();
    void dragTo(QPoint viewportPos);

    QString text;
    LineIndex lines;
    // The selection runs between the anchor and the cursor, the end that the user moves.
    qsizetype anchor = 0;
    qsizetype cursor = 0;
    // The widest line measured so far, in pixels: the horizontal scroll range.
    qreal widest = 0;
    bool rangeUpdateQueued = false;
    bool dragging = false;
    QPoint dragPos;
    QBasicTimer dragScrollTimer;
};
