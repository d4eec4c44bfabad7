// What a screen reader reads from the body and status views, through QAccessible on the
// offscreen platform: the text, its lines, the caret and the selection.
#include "support/memorysecretstore.h"

#include "stores/settingsstore.h"
#include "platform/textview.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Three CRLF lines, 38 characters: the first line spans offsets 0 to 19, "USER tester" starts at
// 20 with "tester" at 25 to 30, and "+OK" starts at 33; the trailing break leaves an empty last
// line at offset 38.
const QString threeLines = u"+OK Dovecot ready.\r\nUSER tester\r\n+OK\r\n"_s;

// Gives null when the view has no accessible interface or the interface has no text part, so every
// caller checks the result before using it.
QAccessibleTextInterface *textOf(QWidget *view)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    return accessible ? accessible->textInterface() : nullptr;
}
}

class TestTextViewAccessible : public QObject
{
    Q_OBJECT
private slots:
    void readsTheWholeText();
    void readsALineAtAnOffset_data();
    void readsALineAtAnOffset();
    void followsAndMovesTheSelection();
    void findsCharactersOnScreen();
    void theWindowsViewsAreNamedAndReadable();
};

// The interface's text ranges end before their end offset, so text(20, 24) is the four letters of
// "USER".
void TestTextViewAccessible::readsTheWholeText()
{
    TextView view;
    view.setPlainText(threeLines);
    QAccessibleTextInterface *text = textOf(&view);
    QVERIFY2(text, "the view offers no text interface");
    QCOMPARE(text->characterCount(), threeLines.size());
    QCOMPARE(text->text(0, text->characterCount()), threeLines);
    QCOMPARE(text->text(20, 24), u"USER"_s);

    // Pieces added to the status log are read at once.
    view.append(u"PASS ***\r\n"_s);
    // The appended "PASS ***\r\n" is 10 characters, so the count grows from 38 to 48.
    QCOMPARE(text->characterCount(), threeLines.size() + 10);
    QVERIFY(text->text(0, text->characterCount()).endsWith(u"PASS ***\r\n"_s));
}

void TestTextViewAccessible::readsALineAtAnOffset_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line");   // with its break, as Qt's own text boxes give it
    QTest::addColumn<int>("start");

    QTest::newRow("first character") << 0 << u"+OK Dovecot ready.\r\n"_s << 0;
    QTest::newRow("inside the second line") << 22 << u"USER tester\r\n"_s << 20;
    // Offset 19 is the '\n' of the first CRLF; the break belongs to the line it ends, so the first
    // line is returned.
    QTest::newRow("on a break") << 19 << u"+OK Dovecot ready.\r\n"_s << 0;
    // After the final break the line at offset 38 is empty and both its start and end are 38.
    QTest::newRow("the empty last line") << int(threeLines.size()) << QString() << int(threeLines.size());
}

void TestTextViewAccessible::readsALineAtAnOffset()
{
    QFETCH(int, offset);
    QFETCH(QString, line);
    QFETCH(int, start);

    TextView view;
    view.setPlainText(threeLines);
    QAccessibleTextInterface *text = textOf(&view);
    QVERIFY(text);
    // Set to -1 so that a call that never writes the bounds fails the comparisons below.
    int from = -1;
    int to = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &from, &to), line);
    QCOMPARE(from, start);
    QCOMPARE(to, start + line.size());
}

void TestTextViewAccessible::followsAndMovesTheSelection()
{
    TextView view;
    view.resize(300, 200);
    view.setPlainText(threeLines);
    QAccessibleTextInterface *text = textOf(&view);
    QVERIFY(text);
    QCOMPARE(text->selectionCount(), 0);

    view.selectAll();
    int from = -1;
    int to = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &from, &to);
    QCOMPARE(from, 0);
    QCOMPARE(to, threeLines.size());

    // A reader that selects "tester" selects it in the view: Copy copies it.
    text->setSelection(0, 25, 31);
    QCOMPARE(text->cursorPosition(), 31);
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"tester"_s);

    // Removing the selection keeps the caret where the selection ended.
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(text->cursorPosition(), 31);
}

// A reader that points at a character finds it where the interface says it is.
void TestTextViewAccessible::findsCharactersOnScreen()
{
    TextView view;
    view.resize(300, 200);
    view.setPlainText(threeLines);
    view.show();
    // The rectangles are asked for only after the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleTextInterface *text = textOf(&view);
    QVERIFY(text);
    // Offsets 0 and 4 fall on the first line, 22 and 30 on the second.
    for (int offset : {0, 4, 22, 30}) {
        const QRect box = text->characterRect(offset);
        QVERIFY2(box.isValid(), qPrintable(QString::number(offset)));
        // The point a quarter of the box's width left of its center is still inside the box, so it
        // must map back to the same offset.
        QCOMPARE(text->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), offset);
    }
    // Offset 22 is on the second line and offset 4 on the first, so its box must lie lower.
    QVERIFY(text->characterRect(22).top() > text->characterRect(4).top());
}

void TestTextViewAccessible::theWindowsViewsAreNamedAndReadable()
{
    // The settings file lives in a temporary directory that is removed when the test returns.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"Quillbox.ini"_s));
    MemorySecretStore secrets;
    QuillboxApp quillbox(store, secrets);
    frmQuillbox &window = quillbox.window();
    // Both views of the main window are found by object name; each must have a non-empty
    // accessible name and read back the text set on it.
    for (const char *name : {"txtOutput", "txtStatus"}) {
        auto *view = window.findChild<TextView *>(QLatin1String(name));
        QVERIFY2(view, name);
        view->setPlainText(threeLines);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY2(accessible && accessible->textInterface(), name);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), name);
        QCOMPARE(accessible->textInterface()->text(0, threeLines.size()), threeLines);
    }
}

QTEST_MAIN(TestTextViewAccessible)
#include "tst_textviewaccessible.moc"
