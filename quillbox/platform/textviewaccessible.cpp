/*
 * Exposes a TextView to the accessibility framework as read-only, multi-line, selectable text.
 * Through friendship it reads the view's text, line index, anchor and cursor, and moves the cursor
 * through the view's own methods so painting stays in step. Offsets cross as int, so each one read
 * is capped at the largest int and each one received is clamped to the text. The single selection
 * is the anchor-to-cursor range. accessibleTextView is the factory that creates an interface for
 * each view.
 */
#include "platform/textviewaccessible.h"

#include "platform/textview.h"

#include <QScrollBar>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Offsets cross the accessibility interface as int; a longer text is read up to there.
constexpr qsizetype offsetLimit = std::numeric_limits<int>::max();
}

TextViewAccessible::TextViewAccessible(TextView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

TextView *TextViewAccessible::view() const
{
    return static_cast<TextView *>(widget());
}

// Negative offsets become 0, and offsets past the end become the length. For a 40-character text,
// -5 gives 0 and 100 gives 40.
qsizetype TextViewAccessible::clamped(int offset) const
{
    return std::clamp<qsizetype>(offset, 0, characterCount());
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void *TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast returns the text-interface base of this object, which is the pointer the framework
    // expects for that interface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// One selection at most: the range between the anchor and the caret, when they differ.
void TextViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const auto [from, to] = view()->selection();
    // Any index but 0, or an empty selection, is reported as the empty range 0 to 0.
    if (selectionIndex != 0 || from == to) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = int(std::min(from, offsetLimit));
    *endOffset = int(std::min(to, offsetLimit));
}

int TextViewAccessible::selectionCount() const
{
    const auto [from, to] = view()->selection();
    return from < to ? 1 : 0;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection by moving the anchor to the cursor, so the caret keeps its place.
    if (selectionIndex == 0)
        view()->moveCursor(view()->cursor, false);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The first call sets both anchor and cursor to the start; the second moves only the cursor.
    // The caret therefore ends at endOffset, and a start after the end gives a backward selection
    // that selection() puts in order.
    view()->moveCursor(clamped(startOffset), false);
    view()->moveCursor(clamped(endOffset), true);
}

int TextViewAccessible::cursorPosition() const
{
    return int(std::min(view()->cursor, offsetLimit));
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->moveCursor(clamped(position), false);
    // The view scrolls so that the new caret is on screen.
    view()->ensureCursorVisible();
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype from = clamped(startOffset);
    // A reversed range is treated as empty: text(10, 4) returns "".
    const qsizetype to = std::max(from, clamped(endOffset));
    return view()->text.mid(from, to - from);
}

// Lines are found in the view's index rather than by searching the whole text; a line comes with
// its break, as in Qt's own text boxes.
QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    // Other boundaries are left to the base interface's handling.
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    const QString &all = view()->text;
    const LineIndex &lines = view()->lines;
    const qsizetype line = lines.lineOf(all, clamped(offset));
    const qsizetype from = lines.lineStart(all, line);
    // A line ends where the next one starts, so its break is included; the last line ends at the
    // text's end. For "ab\ncd", offset 1 gives 0 to 3, "ab\n".
    const qsizetype to = line + 1 < lines.lineCount() ? lines.lineStart(all, line + 1) : all.size();
    *startOffset = int(std::min(from, offsetLimit));
    *endOffset = int(std::min(to, offsetLimit));
    return text(*startOffset, *endOffset);
}

int TextViewAccessible::characterCount() const
{
    return int(std::min(view()->text.size(), offsetLimit));
}

// In screen coordinates, as the interface asks.
QRect TextViewAccessible::characterRect(int offset) const
{
    const TextView *v = view();
    const qsizetype at = clamped(offset);
    const qsizetype line = v->lines.lineOf(v->text, at);
    // next equals at when at is the line's end, where there is no character to measure.
    const qsizetype next = std::min(at + 1, v->lines.lineEnd(v->text, line));
    const qreal left = v->xOf(at) - v->viewLeft();
    // At a line's end the box is one average character wide.
    const qreal right = next > at ? v->xOf(next) - v->viewLeft() : left + v->fontMetrics().averageCharWidth();
    // The text keeps the same margin on every side; viewLeft() is the scroll position less it.
    const int margin = v->horizontalScrollBar()->value() - int(v->viewLeft());
    // Lines above the first one shown get a negative top.
    const int top = margin + int(line - v->verticalScrollBar()->value()) * v->lineHeight();
    // The width is at least 1, so the box is never empty.
    const QRect inViewport(int(left), top, std::max(1, int(right - left)), v->lineHeight());
    return inViewport.translated(v->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TextViewAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint inViewport = view()->viewport()->mapFromGlobal(point);
    // A point outside the viewport gives -1, meaning no character.
    if (!view()->viewport()->rect().contains(inViewport))
        return -1;
    return int(std::min(view()->offsetAt(inViewport), offsetLimit));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // setSelection leaves the caret at endIndex, so that end is the one scrolled into view.
    setSelection(0, startIndex, endIndex);
    view()->ensureCursorVisible();
}

// Plain text: no attributes anywhere.
QString TextViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = int(clamped(offset));
    // An empty range at the clamped offset, with no attributes.
    return {};
}

QAccessibleInterface *accessibleTextView(const QString &className, QObject *object)
{
    // Only objects reported under the class name "TextView" get an interface, which is what makes
    // the cast hold. A null result leaves the object to the framework's other factories.
    if (className == "TextView"_L1 && object && object->isWidgetType())
        return new TextViewAccessible(static_cast<TextView *>(object));
    return nullptr;
}
