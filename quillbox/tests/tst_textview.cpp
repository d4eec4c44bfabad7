/*
 * Tests LineIndex, which splits a growing text into lines at LF, CR and CR LF, and TextView, a
 * read-only view that shows such text. LineIndex is built once from the whole text with reset and
 * once piece by piece with extend, and both must give the same lines, so a break split between
 * pieces must count once. TextView is shown at 400 by 200, filled with setPlainText or append,
 * then driven by keys, mouse, wheel and its context menu, and judged by the clipboard and scroll
 * bars. Editing keys must leave its text unchanged and pass on to the parent widget.
 */
#include "platform/textview.h"
#include "text/lineindex.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each line is the slice from lineStart to lineEnd, which the rows show leaves out the break, so
// "a\r\nb" yields "a" and "b".
QStringList linesOf(const LineIndex &index, QStringView text)
{
    QStringList lines;
    for (qsizetype line = 0; line < index.lineCount(); ++line) {
        const qsizetype start = index.lineStart(text, line);
        lines.append(text.sliced(start, index.lineEnd(text, line) - start).toString());
    }
    return lines;
}

// The window that holds a view: records the keys the view let through.
class Holder : public QWidget
{
public:
    // Keys in the order they reached the holder; cases clear it just before the key they check.
    QList<int> keysReceived;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keysReceived.append(event->key());
        // Accepting keeps the key from travelling further up.
        event->accept();
    }
};

// `text` cut into pieces of `length` characters (the last one shorter).
QStringList piecesOf(const QString &text, qsizetype length)
{
    // "abcdefg" with length 3 gives "abc", "def", "g".
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += length)
        pieces.append(text.mid(at, length));
    return pieces;
}

QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"line %1\r\n"_s.arg(i);
    return text;
}

} // namespace

class TestTextView : public QObject
{
    Q_OBJECT
private slots:
    void lineIndex_data();
    void lineIndex();
    void lineOf_data();
    void lineOf();
    void longestLinesIncludeTheLongest();

    void keepsTheTextShared();
    void appendAddsThePieceAsItIs_data();
    void appendAddsThePieceAsItIs();
    void selectAllAndCopyPutsExactlyTheText_data();
    void selectAllAndCopyPutsExactlyTheText();
    void returnAndEditingKeysGoToTheWindow_data();
    void returnAndEditingKeysGoToTheWindow();
    void keysScroll_data();
    void keysScroll();
    void shiftKeysSelect_data();
    void shiftKeysSelect();
    void mouseDragSelects();
    void contextMenuCopies();
    void wheelScrollsLines();
    void presentsAReadOnlyTextToAccessibility();
    void appendFollowsTheEndOnlyWhenShown();
    void horizontalRangeReachesTheLongestLine();

private:
    // A shown view of a known size on the offscreen screen.
    static void show(TextView &view)
    {
        // At this size 200 numbered lines overflow the height, giving the vertical scroll bar a
        // range.
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
};

void TestTextView::lineIndex_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("lines");

    // An empty text still has one, empty, line.
    QTest::newRow("empty") << QStringList{} << QStringList{u""_s};
    QTest::newRow("one line") << QStringList{u"abc"_s} << QStringList{u"abc"_s};
    QTest::newRow("LF") << QStringList{u"a\nb"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR LF") << QStringList{u"a\r\nb"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone CR") << QStringList{u"a\rb"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("all three") << QStringList{u"a\r\nb\nc\rd"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // A break at the very end opens an empty last line.
    QTest::newRow("trailing LF") << QStringList{u"a\n"_s} << QStringList{u"a"_s, u""_s};
    QTest::newRow("trailing CR LF") << QStringList{u"a\r\n"_s} << QStringList{u"a"_s, u""_s};
    QTest::newRow("trailing CR") << QStringList{u"a\r"_s} << QStringList{u"a"_s, u""_s};
    QTest::newRow("breaks only") << QStringList{u"\n\n"_s} << QStringList{u""_s, u""_s, u""_s};
    // Only CR then LF pairs up; LF then CR is two breaks.
    QTest::newRow("LF CR is two breaks") << QStringList{u"a\n\rb"_s} << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("CR CR LF") << QStringList{u"a\r\r\nb"_s} << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("tab and blanks kept") << QStringList{u" \ta \n"_s} << QStringList{u" \ta "_s, u""_s};
    // Pieces join before lines are cut: "ab" + "c\nd" + "e" gives "abc" and "de".
    QTest::newRow("pieces end mid-line") << QStringList{u"ab"_s, u"c\nd"_s, u"e"_s}
                                         << QStringList{u"abc"_s, u"de"_s};
    // A CR ending one piece and an LF starting the next must count as a single break.
    QTest::newRow("CR and LF in two pieces") << QStringList{u"a\r"_s, u"\nb"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty piece between CR and LF")
        << QStringList{u"a\r"_s, u""_s, u"\n"_s} << QStringList{u"a"_s, u""_s};
    QTest::newRow("CR then CR LF in pieces") << QStringList{u"a\r"_s, u"\r\nb"_s}
                                             << QStringList{u"a"_s, u""_s, u"b"_s};
    // A CR ending a piece, followed by a letter, is a lone-CR break.
    QTest::newRow("CR then a letter") << QStringList{u"a\r"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF then LF") << QStringList{u"a\n"_s, u"\nb"_s} << QStringList{u"a"_s, u""_s, u"b"_s};
    // Traced: "a", CR LF ends it, lone CR ends "", "b", LF ends it, CR LF ends "", and the text
    // closes on an empty line.
    QTest::newRow("one character a piece")
        << QStringList{u"a"_s, u"\r"_s, u"\n"_s, u"\r"_s, u"b"_s, u"\n"_s, u"\r"_s, u"\n"_s}
        << QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u""_s};

    // Texts long enough that the index keeps only some of their line starts.
    QStringList emptyLines(300, QString());
    QTest::newRow("hundreds of lone CRs") << QStringList{QString(300, u'\r') + u"end"_s}
                                          << (emptyLines + QStringList{u"end"_s});
    // Cut every 3 characters, "ab\r\nab\r\nab\r\n" becomes "ab\r", "\nab", "\r\na", "b\r\n", so
    // every third CR LF is split.
    QTest::newRow("every CR LF split between pieces")
        << piecesOf(u"ab\r\n"_s.repeated(300), 3) << (QStringList(300, u"ab"_s) + QStringList{QString()});
    const QString longLine(5000, u'x');
    const QString shortLines = u"y\r\n"_s.repeated(40);
    // Three 5,000-character lines, between them 40 short lines each, reached once by LF and once
    // by a lone CR.
    const QString mixed = longLine + u"\n"_s + shortLines + longLine + u"\r"_s + shortLines + longLine;
    const QStringList mixedLines = QStringList{longLine} + QStringList(40, u"y"_s)
                                   + QStringList{longLine} + QStringList(40, u"y"_s) + QStringList{longLine};
    QTest::newRow("long lines among short ones at once") << QStringList{mixed} << mixedLines;
    QTest::newRow("long lines among short ones in pieces") << piecesOf(mixed, 7) << mixedLines;
}

// The same lines whether the text comes at once or piece by piece.
void TestTextView::lineIndex()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, lines);

    const QString whole = pieces.join(QString());
    LineIndex atOnce;
    atOnce.reset(whole);
    QCOMPARE(linesOf(atOnce, whole), lines);
    // Every character belongs to the line that it is on or that its break ends.
    for (qsizetype line = 0; line < atOnce.lineCount(); ++line) {
        const bool last = line + 1 == atOnce.lineCount();
        // For the last line the bound is one past the text size, so the offset at the end of the
        // text is checked too.
        const qsizetype next = last ? whole.size() + 1 : atOnce.lineStart(whole, line + 1);
        for (qsizetype offset = atOnce.lineStart(whole, line); offset < next; ++offset)
            QCOMPARE(atOnce.lineOf(whole, offset), line);
    }

    LineIndex growing;
    QString text;
    growing.reset(text);
    for (const QString &piece : pieces) {
        const qsizetype oldSize = text.size();
        text += piece;
        // extend is told where the new piece begins in the grown text.
        growing.extend(text, oldSize);
    }
    QCOMPARE(linesOf(growing, text), lines);
}

void TestTextView::lineOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<qsizetype>("line");

    QTest::newRow("empty text") << QString() << qsizetype(0) << qsizetype(0);
    QTest::newRow("first character") << u"ab\r\ncd"_s << qsizetype(0) << qsizetype(0);
    QTest::newRow("the CR of CR LF") << u"ab\r\ncd"_s << qsizetype(2) << qsizetype(0);
    QTest::newRow("between CR and LF") << u"ab\r\ncd"_s << qsizetype(3) << qsizetype(0);
    QTest::newRow("start of the next line") << u"ab\r\ncd"_s << qsizetype(4) << qsizetype(1);
    QTest::newRow("end of the text") << u"ab\r\ncd"_s << qsizetype(6) << qsizetype(1);
    // The end after a final break lies on the empty line that break opens.
    QTest::newRow("end after a break") << u"ab\n"_s << qsizetype(3) << qsizetype(1);
}

void TestTextView::lineOf()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, offset);
    QFETCH(qsizetype, line);

    LineIndex index;
    index.reset(text);
    QCOMPARE(index.lineOf(text, offset), line);
}

void TestTextView::longestLinesIncludeTheLongest()
{
    QString text = numberedLines(100);
    text.insert(text.indexOf(u"line 50"_s), QString(300, u'x'));
    LineIndex index;
    index.reset(text);
    QCOMPARE(index.longestLines(text).first(), 50);

    // The last line, still open, counts as soon as it is the longest.
    const qsizetype oldSize = text.size();
    text += QString(500, u'y');
    index.extend(text, oldSize);
    QCOMPARE(index.longestLines(text).first(), 100);
}

void TestTextView::keepsTheTextShared()
{
    const QString text = numberedLines(1000);
    TextView view;
    view.setPlainText(text);
    QCOMPARE(view.toPlainText(), text);
    // Equal constData means the view hands back the very buffer it was given, shared rather than
    // copied.
    QCOMPARE(view.toPlainText().constData(), text.constData());
}

void TestTextView::appendAddsThePieceAsItIs_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("onto nothing") << QString() << QStringList{u"+OK ready\r\n"_s};
    QTest::newRow("message without a line end")
        << u"+OK\r\n"_s << QStringList{u"***Quillbox: DELE failure!"_s, u"+OK bye\r\n"_s};
    // CR and LF arrive in separate appends and must join as sent.
    QTest::newRow("CR and LF apart") << u"+OK\r"_s << QStringList{u"\n-ERR\r"_s, u"\n"_s};
    QTest::newRow("empty pieces") << u"a"_s << QStringList{QString(), u"b"_s, QString()};
    QTest::newRow("tabs and blanks") << u"a\t"_s << QStringList{u" \tb "_s};
}

void TestTextView::appendAddsThePieceAsItIs()
{
    QFETCH(QString, initial);
    QFETCH(QStringList, pieces);

    TextView view;
    view.setPlainText(initial);
    for (const QString &piece : pieces)
        view.append(piece);
    QCOMPARE(view.toPlainText(), initial + pieces.join(QString()));

    // After clear the view must take appends again from empty.
    view.clear();
    QCOMPARE(view.toPlainText(), QString());
    view.append(u"x"_s);
    QCOMPARE(view.toPlainText(), u"x"_s);
}

void TestTextView::selectAllAndCopyPutsExactlyTheText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("CR LF lines") << u"From: a\r\nTo: b\r\n\r\nBody\r\n"_s;
    QTest::newRow("mixed breaks") << u"a\rb\nc\r\n"_s;
    QTest::newRow("tabs") << u"\tindented\tand more"_s;
    // A character outside the basic plane is two UTF-16 units and must be copied whole.
    QTest::newRow("beyond the basic plane") << u"\U0001F600 \u00E9t\u00E9"_s;
}

void TestTextView::selectAllAndCopyPutsExactlyTheText()
{
    QFETCH(QString, text);

    TextView view;
    show(view);
    view.setPlainText(text);
    // Clearing first keeps a leftover clipboard from passing the case.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // The copy must be the exact text, CR LF and lone CR included.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestTextView::returnAndEditingKeysGoToTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("letter") << int(Qt::Key_X) << Qt::KeyboardModifiers();
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
    QTest::newRow("paste") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("cut") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestTextView::returnAndEditingKeysGoToTheWindow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Holder holder;
    auto *view = new TextView(&holder);
    view->setPlainText(u"one\r\ntwo"_s);
    // Selecting all gives Backspace, Delete and cut something to change, and the clipboard text
    // gives paste something to insert.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    // Cleared so the Ctrl+A above is not mistaken for the key under test.
    holder.keysReceived.clear();

    QTest::keyClick(view, Qt::Key(key), modifiers);
    QVERIFY(holder.keysReceived.contains(key));
    QCOMPARE(view->toPlainText(), u"one\r\ntwo"_s);
}

void TestTextView::keysScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << u"start + 1"_s;
    QTest::newRow("Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << u"start - 1"_s;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << u"start + page"_s;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers() << u"start - page"_s;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"top"_s;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"bottom"_s;
}

void TestTextView::keysScroll()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);

    TextView view;
    show(view);
    view.setPlainText(numberedLines(200));
    QScrollBar *bar = view.verticalScrollBar();
    // A range above 100 lines leaves room around the start value of 50.
    QVERIFY(bar->maximum() > 100);
    const int start = 50;
    bar->setValue(start);
    const int page = bar->pageStep();
    // A page step above 1 keeps the page keys distinct from the line keys.
    QVERIFY(page > 1);

    QTest::keyClick(&view, Qt::Key(key), modifiers);
    // The row's text names the expected value; Ctrl+End falls through to the maximum.
    const int wanted = expected == u"start + 1"_s      ? start + 1
                       : expected == u"start - 1"_s    ? start - 1
                       : expected == u"start + page"_s ? start + page
                       : expected == u"start - page"_s ? start - page
                       : expected == u"top"_s          ? 0
                                                       : bar->maximum();
    QCOMPARE(bar->value(), wanted);
}

void TestTextView::shiftKeysSelect_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("selected");

    const QString text = u"first\r\nsecond\nthird"_s;
    QTest::newRow("Shift+Right") << QList<int>{Qt::Key_Right, Qt::Key_Right} << u"fi"_s;
    // End, then Right crosses CR LF in one step and the second Right takes "s", so the break
    // counts as one position.
    QTest::newRow("Shift+Right over CR LF")
        << QList<int>{Qt::Key_End, Qt::Key_Right, Qt::Key_Right} << u"first\r\ns"_s;
    QTest::newRow("Shift+Down") << QList<int>{Qt::Key_Down} << u"first\r\n"_s;
    QTest::newRow("Shift+Down, Shift+End") << QList<int>{Qt::Key_Down, Qt::Key_End} << u"first\r\nsecond"_s;
    // Moving down past the last line selects to the end of the text.
    QTest::newRow("Shift+Down past the end") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << text;
    // Left from the start of "second" steps back over the whole CR LF, leaving "first".
    QTest::newRow("back with Shift+Left") << QList<int>{Qt::Key_Down, Qt::Key_Left} << u"first"_s;
}

// From the start of the text, Shift with the keys selects; the copy shows what.
void TestTextView::shiftKeysSelect()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);

    TextView view;
    show(view);
    view.setPlainText(u"first\r\nsecond\nthird"_s);
    for (int key : keys)
        QTest::keyClick(&view, Qt::Key(key), Qt::ShiftModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);
}

void TestTextView::mouseDragSelects()
{
    TextView view;
    show(view);
    view.setPlainText(u"alpha\r\nbeta\r\ngamma"_s);
    QWidget *area = view.viewport();
    const int lineHeight = view.fontMetrics().lineSpacing();
    // Points in the middle of the first and second line, the second at the right edge, past the
    // end of "beta".
    const QPoint startOfFirst(1, 4 + lineHeight / 2);
    const QPoint pastEndOfSecond(area->width() - 2, 4 + lineHeight + lineHeight / 2);

    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, startOfFirst);
    QTest::mouseMove(area, pastEndOfSecond);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, pastEndOfSecond);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Dragging past a line's end selects up to that end, not its break.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"alpha\r\nbeta"_s);

    // Shift+click moves the end of the selection and keeps its start.
    const QPoint pastEndOfThird(area->width() - 2, 4 + 2 * lineHeight + lineHeight / 2);
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, pastEndOfThird);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"alpha\r\nbeta\r\ngamma"_s);
}

void TestTextView::contextMenuCopies()
{
    TextView view;
    show(view);
    view.setPlainText(u"one\r\ntwo"_s);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();

    // The menu runs a loop of its own: choose Copy from inside it.
    QString chosen;
    QTimer::singleShot(0, &view, [&chosen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            // "&" marks a mnemonic in action text, so it is stripped before comparing.
            if (action->text().remove(u'&') == u"Copy"_s && action->isEnabled()) {
                chosen = action->text();
                action->trigger();
            }
        }
        menu->close();
    });
    const QPoint where(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, view.viewport()->mapToGlobal(where));
    QApplication::sendEvent(view.viewport(), &event);

    // chosen is set only if an enabled Copy action was found and triggered.
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"one\r\ntwo"_s);
}

void TestTextView::wheelScrollsLines()
{
    TextView view;
    show(view);
    view.setPlainText(numberedLines(200));
    const QPoint where(10, 10);
    // An angle delta of -120, one standard wheel notch, scrolls down.
    QWheelEvent down(where, view.viewport()->mapToGlobal(where), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    // One notch moves the bar by the system's wheel line count, so the bar's value counts lines.
    QCOMPARE(view.verticalScrollBar()->value(), QApplication::wheelScrollLines());
}

void TestTextView::presentsAReadOnlyTextToAccessibility()
{
    TextView view;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible);
    // Assistive tools get the editable-text role with the read-only state set.
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
}

// The status log: pieces added while the end is in view keep it in view; a reader scrolled back
// stays where they are.
void TestTextView::appendFollowsTheEndOnlyWhenShown()
{
    TextView view;
    show(view);
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        view.append(u"+OK %1\r\n"_s.arg(i));
    // 100 lines overflow the 200-pixel view, so there is a range to follow.
    QVERIFY(bar->maximum() > 0);
    // Appends made while at the end keep the bar at its maximum.
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(10);
    view.append(u"+OK more\r\n"_s);
    // Scrolled back to 10, a further append leaves the position alone.
    QCOMPARE(bar->value(), 10);
}

void TestTextView::horizontalRangeReachesTheLongestLine()
{
    TextView view;
    show(view);
    QString text = numberedLines(1000);
    const QString longLine = QString(200, u'w');
    text.insert(text.indexOf(u"line 700\r"_s), longLine);
    view.setPlainText(text);
    const int longWidth = view.fontMetrics().horizontalAdvance(longLine);
    QScrollBar *bar = view.horizontalScrollBar();
    // The maximum plus the viewport width is the widest content the bar can reveal; it must reach
    // the width of the 200-character line deep in the text.
    QVERIFY2(bar->maximum() + view.viewport()->width() >= longWidth,
             qPrintable(u"range %1, line %2"_s.arg(bar->maximum()).arg(longWidth)));

    // A longer line added at the end widens the range.
    const int before = bar->maximum();
    // The text ends with CR LF, so the 400 w's open a new last line twice as long as the longest
    // so far.
    view.append(QString(400, u'w'));
    QVERIFY(bar->maximum() > before);
}

// QTEST_MAIN creates the application object that widgets and the clipboard need.
QTEST_MAIN(TestTextView)
#include "tst_textview.moc"
