#include "platform/textview.h"

#include "platform/textviewaccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Space around the text, as in the other text boxes.
constexpr int margin = 4;
// Long lines are laid out in pieces of this many characters, so that showing the start of a
// megabyte line never shapes all of it.
constexpr qsizetype pieceLength = 1024;
// Lines up to this length are measured exactly; the width of a longer one is estimated from its
// first piece.
constexpr qsizetype exactWidthLimit = 8 * pieceLength;
constexpr int dragScrollInterval = 50;

} // namespace

// A run of one line, laid out on its own; x counts from the start of the line.
struct TextView::Piece {
    qsizetype start = 0;
    qsizetype end = 0;
    qreal x = 0;
    qreal width = 0;
    std::unique_ptr<QTextLayout> layout;
};

TextView::TextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The factory list is the accessibility framework's own; one entry serves every view.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleTextView);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    lines.reset(text);
    updateScrollRanges();
}

void TextView::setPlainText(const QString &newText)
{
    text = newText;
    lines.reset(text);
    anchor = cursor = 0;
    remeasure();
    updateScrollRanges();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TextView::append(const QString &piece)
{
    if (piece.isEmpty())
        return;
    QScrollBar *vertical = verticalScrollBar();
    const bool showedEnd = vertical->value() >= vertical->maximum();
    const qsizetype oldSize = text.size();
    const qsizetype oldLastLine = lines.lineCount() - 1;
    text.append(piece);
    lines.extend(text, oldSize);
    // Lines before the old last one were complete and measured when they were added.
    for (qsizetype line : lines.longestLines(text)) {
        if (line >= oldLastLine)
            widest = std::max(widest, measuredWidth(line));
    }
    updateScrollRanges();
    if (showedEnd)
        vertical->setValue(vertical->maximum());
    viewport()->update();
}

QString TextView::toPlainText() const
{
    return text;
}

void TextView::clear()
{
    setPlainText(QString());
}

void TextView::selectAll()
{
    anchor = 0;
    cursor = text.size();
    viewport()->update();
}

void TextView::copy() const
{
    const auto [from, to] = selection();
    if (from < to)
        QGuiApplication::clipboard()->setText(text.mid(from, to - from));
}

std::pair<qsizetype, qsizetype> TextView::selection() const
{
    return std::minmax(anchor, cursor);
}

bool TextView::event(QEvent *event)
{
    // Copy and Select All belong to the box that has the focus, not to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

std::unique_ptr<QTextLayout> TextView::layoutText(qsizetype from, qsizetype to) const
{
    auto layout = std::make_unique<QTextLayout>(text.mid(from, to - from), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTabStopDistance(8 * fontMetrics().averageCharWidth());
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine row = layout->createLine();
    row.setLineWidth(1e6);
    layout->endLayout();
    return layout;
}

// Pieces start every pieceLength characters, one later where that would split a surrogate pair.
qsizetype TextView::pieceStart(qsizetype line, qsizetype piece) const
{
    const qsizetype lineEnd = lines.lineEnd(text, line);
    qsizetype at = std::min(lineEnd, lines.lineStart(text, line) + piece * pieceLength);
    if (at > lines.lineStart(text, line) && at < lineEnd && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
        ++at;
    return at;
}

bool TextView::isLong(qsizetype line) const
{
    return lines.lineEnd(text, line) - lines.lineStart(text, line) > exactWidthLimit;
}

// A long line's first piece stands for the rest of it.
qreal TextView::estimatedCharWidth(qsizetype line) const
{
    const qsizetype start = lines.lineStart(text, line);
    const qsizetype end = pieceStart(line, 1);
    return layoutText(start, end)->lineAt(0).naturalTextWidth() / qreal(end - start);
}

// Lays out `line` piece by piece until the pieces reach past `untilX` pixels and past character
// `untilOffset`, or the line ends. A line short enough to measure exactly starts from its first
// piece. A long line starts from the piece that its estimated width puts at `fromX`, the pieces
// after it following on exactly: showing or clicking far into a megabyte line shapes only what is
// on screen. An empty line is one empty piece.
std::vector<TextView::Piece> TextView::layoutLine(qsizetype line, qreal fromX, qreal untilX,
                                                  qsizetype untilOffset) const
{
    const qsizetype lineEnd = lines.lineEnd(text, line);
    qsizetype piece = 0;
    qreal x = 0;
    if (isLong(line) && fromX > 0) {
        const qreal pieceWidth = estimatedCharWidth(line) * pieceLength;
        const qsizetype lastPiece = (lineEnd - lines.lineStart(text, line) - 1) / pieceLength;
        piece = pieceWidth > 0 ? std::min(lastPiece, qsizetype(fromX / pieceWidth)) : 0;
        x = qreal(piece) * pieceWidth;
    }
    std::vector<Piece> pieces;
    qsizetype from = pieceStart(line, piece);
    do {
        const qsizetype to = pieceStart(line, ++piece);
        auto layout = layoutText(from, to);
        const qreal width = layout->lineAt(0).naturalTextWidth();
        pieces.push_back(Piece{from, to, x, width, std::move(layout)});
        x += width;
        from = to;
    } while (from < lineEnd && (x <= untilX || from <= untilOffset));
    return pieces;
}

qreal TextView::measuredWidth(qsizetype line) const
{
    if (isLong(line))
        return estimatedCharWidth(line) * qreal(lines.lineEnd(text, line) - lines.lineStart(text, line));
    const auto pieces = layoutLine(line, 0, std::numeric_limits<qreal>::max());
    return pieces.back().x + pieces.back().width;
}

// The view's left edge in the coordinates of a line.
qreal TextView::viewLeft() const
{
    return horizontalScrollBar()->value() - margin;
}

// The widest line is one of the longest in characters, unless tabs or wide letters say otherwise;
// painting catches those.
void TextView::remeasure()
{
    widest = 0;
    for (qsizetype line : lines.longestLines(text))
        widest = std::max(widest, measuredWidth(line));
}

// Painting finds the true width of lines that were only estimated or never measured; the scroll
// range follows once the paint is over.
void TextView::widenTo(qreal width)
{
    if (width <= widest)
        return;
    widest = width;
    if (!rangeUpdateQueued) {
        rangeUpdateQueued = true;
        QMetaObject::invokeMethod(this, &TextView::updateScrollRanges, Qt::QueuedConnection);
    }
}

int TextView::lineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int TextView::fullyVisibleLines() const
{
    return std::max(1, (viewport()->height() - 2 * margin) / lineHeight());
}

void TextView::updateScrollRanges()
{
    rangeUpdateQueued = false;
    const int pageLines = fullyVisibleLines();
    const qsizetype lastTop = std::max<qsizetype>(0, lines.lineCount() - pageLines);
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, int(std::min<qsizetype>(lastTop, std::numeric_limits<int>::max())));
    vertical->setSingleStep(1);
    vertical->setPageStep(pageLines);

    const int pageWidth = viewport()->width();
    const qreal contentWidth = std::ceil(widest) + 2 * margin;
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, int(std::clamp<qreal>(contentWidth - pageWidth, 0, std::numeric_limits<int>::max())));
    horizontal->setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));
    horizontal->setPageStep(pageWidth);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        remeasure();
        updateScrollRanges();
        viewport()->update();
    }
}

// The vertical bar counts lines, not pixels: the view is drawn afresh rather than shifted.
void TextView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect area = event->rect();
    const int height = lineHeight();
    const qsizetype top = verticalScrollBar()->value();
    const int left = margin - horizontalScrollBar()->value();
    const auto [selectedFrom, selectedTo] = selection();

    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    const qsizetype first = top + std::max(0, (area.top() - margin) / height);
    for (qsizetype line = first; line < lines.lineCount(); ++line) {
        const int y = margin + int(line - top) * height;
        if (y > area.bottom())
            break;
        const auto pieces = layoutLine(line, viewLeft(), area.right() - left);
        for (const Piece &piece : pieces) {
            if (left + piece.x + piece.width < area.left())
                continue;
            QList<QTextLayout::FormatRange> ranges;
            const qsizetype from = std::max(selectedFrom, piece.start);
            const qsizetype to = std::min(selectedTo, piece.end);
            if (from < to)
                ranges.append({int(from - piece.start), int(to - from), selected});
            piece.layout->draw(&painter, QPointF(left + piece.x, y), ranges);
        }
        const Piece &last = pieces.back();
        if (last.end == lines.lineEnd(text, line)) {
            const qreal lineWidth = last.x + last.width;
            widenTo(lineWidth);
            // A selected line break shows as a blank's width of highlight after the line.
            if (selectedFrom <= last.end && selectedTo > last.end)
                painter.fillRect(QRectF(left + lineWidth, y, fontMetrics().averageCharWidth(), height),
                                 palette().brush(QPalette::Highlight));
        }
    }
}

qsizetype TextView::offsetAt(QPoint viewportPos) const
{
    const qsizetype row = qsizetype(std::floor(qreal(viewportPos.y() - margin) / lineHeight()));
    const qsizetype line = std::clamp<qsizetype>(verticalScrollBar()->value() + row, 0, lines.lineCount() - 1);
    return offsetOnLine(line, viewLeft() + viewportPos.x());
}

qsizetype TextView::offsetOnLine(qsizetype line, qreal x) const
{
    // The last piece laid out is the one under x, or the end of the line.
    const auto pieces = layoutLine(line, viewLeft(), x);
    const Piece &piece = pieces.back();
    return piece.start + piece.layout->lineAt(0).xToCursor(x - piece.x);
}

qreal TextView::xOf(qsizetype offset) const
{
    const qsizetype line = lines.lineOf(text, offset);
    const qreal estimate = isLong(line) ? estimatedCharWidth(line) * qreal(offset - lines.lineStart(text, line)) : 0;
    const auto pieces = layoutLine(line, estimate, -1, offset);
    const Piece &piece = pieces.back();
    const qsizetype inPiece = std::clamp<qsizetype>(offset - piece.start, 0, piece.end - piece.start);
    return piece.x + piece.layout->lineAt(0).cursorToX(int(inPiece));
}

// Where the cursor goes for a movement key: by characters and lines as in any text box. The
// positions between CR and LF are skipped: a break is one step.
qsizetype TextView::cursorMovedBy(int key, bool control) const
{
    const qsizetype line = lines.lineOf(text, cursor);
    const qsizetype lineStart = lines.lineStart(text, line);
    const qsizetype lineEnd = lines.lineEnd(text, line);
    const qsizetype lastLine = lines.lineCount() - 1;
    const auto toLine = [&](qsizetype target) {
        if (target < 0)
            return qsizetype(0);
        if (target > lastLine)
            return text.size();
        return offsetOnLine(target, xOf(cursor));
    };
    switch (key) {
    case Qt::Key_Left:
        if (cursor <= lineStart)
            return line > 0 ? lines.lineEnd(text, line - 1) : cursor;
        return cursor - (cursor - 2 >= lineStart && text[cursor - 1].isLowSurrogate()
                                 && text[cursor - 2].isHighSurrogate() ? 2 : 1);
    case Qt::Key_Right:
        if (cursor >= lineEnd)
            return line < lastLine ? lines.lineStart(text, line + 1) : cursor;
        return cursor + (cursor + 1 < lineEnd && text[cursor].isHighSurrogate()
                                 && text[cursor + 1].isLowSurrogate() ? 2 : 1);
    case Qt::Key_Up:
        return toLine(line - 1);
    case Qt::Key_Down:
        return toLine(line + 1);
    case Qt::Key_PageUp:
        return toLine(line - fullyVisibleLines());
    case Qt::Key_PageDown:
        return toLine(line + fullyVisibleLines());
    case Qt::Key_Home:
        return control ? 0 : lineStart;
    case Qt::Key_End:
        return control ? text.size() : lineEnd;
    default:
        return cursor;
    }
}

void TextView::moveCursor(qsizetype offset, bool keepAnchor)
{
    cursor = offset;
    if (!keepAnchor)
        anchor = offset;
    viewport()->update();
}

void TextView::ensureCursorVisible()
{
    QScrollBar *vertical = verticalScrollBar();
    const qsizetype line = lines.lineOf(text, cursor);
    if (line < vertical->value())
        vertical->setValue(int(line));
    else if (line >= vertical->value() + fullyVisibleLines())
        vertical->setValue(int(line - fullyVisibleLines() + 1));

    QScrollBar *horizontal = horizontalScrollBar();
    const int x = int(std::round(xOf(cursor)));
    const int visibleWidth = viewport()->width() - 2 * margin;
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x > horizontal->value() + visibleWidth)
        horizontal->setValue(x - visibleWidth);
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->modifiers() & Qt::ShiftModifier) {
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
            moveCursor(cursorMovedBy(key, control), true);
            ensureCursorVisible();
            return;
        default:
            break;
        }
    }
    // Without Shift the keys only scroll; the selection stays.
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Up:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Left:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_PageUp:
        vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Home:
        horizontal->setValue(0);
        if (control)
            vertical->setValue(0);
        return;
    case Qt::Key_End:
        if (control) {
            horizontal->setValue(0);
            vertical->setValue(vertical->maximum());
        } else {
            horizontal->setValue(horizontal->maximum());
        }
        return;
    default:
        // Editing keys change nothing here, and Return and Enter belong to the window's default
        // button.
        event->ignore();
        return;
    }
}

void TextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    moveCursor(offsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    dragging = true;
    dragPos = event->position().toPoint();
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return;
    dragTo(event->position().toPoint());
    // Held outside the text, the drag scrolls on its own until the mouse comes back.
    if (viewport()->rect().contains(dragPos))
        dragScrollTimer.stop();
    else if (!dragScrollTimer.isActive())
        dragScrollTimer.start(dragScrollInterval, this);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !dragging)
        return;
    dragging = false;
    dragScrollTimer.stop();
    const auto [from, to] = selection();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (from < to && clipboard->supportsSelection())
        clipboard->setText(text.mid(from, to - from), QClipboard::Selection);
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != dragScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect area = viewport()->rect();
    if (dragPos.y() < area.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (dragPos.y() > area.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (dragPos.x() < area.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (dragPos.x() > area.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dragTo(dragPos);
}

void TextView::dragTo(QPoint viewportPos)
{
    dragPos = viewportPos;
    moveCursor(offsetAt(viewportPos), true);
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    const auto [from, to] = selection();
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"), QKeySequence::Copy, this, &TextView::copy);
    copyAction->setEnabled(from < to);
    menu.addSeparator();
    QAction *selectAllAction = menu.addAction(tr("Select &All"), QKeySequence::SelectAll, this, &TextView::selectAll);
    selectAllAction->setEnabled(!text.isEmpty());
    // What the window offers for the text it shows (saving it, say) follows.
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}
