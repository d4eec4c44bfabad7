// Quillbox against a real POP3 server, Dovecot, on a plain connection: what a person sees and
// what happens to the mailbox.
#include "dovecot/dovecotserver.h"
#include "support/filedialoganswerer.h"
#include "support/messageboxanswerer.h"
#include "support/testmessage.h"
#include "support/throttlingproxy.h"
#include "support/windowsession.h"
#include "mailbox/messagetable.h"
#include "window/messagelistmodel.h"

#include <QCheckBox>
#include <QHeaderView>

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int commitTimeoutMs = 10000;

// A plain message; one whose subject goes on over a second line (the list shows it unfolded);
// one whose body has lines that begin with a dot, a lone "." among them, which the server
// doubles and which must not end the reply early.
const QList<TestMessage> mailbox{
    {u"Ann Example <ann@example.org>"_s, u"Mon, 1 Jan 2024 10:00:00 +0000"_s, {u"Quarterly figures"_s},
     {u"Hello,"_s, u"the figures are attached."_s}},
    {u"Bob <bob@example.org>"_s, u"Tue, 2 Jan 2024 11:30:00 +0100"_s,
     {u"A subject that is long enough"_s, u" to be folded onto a second line"_s}, {u"Short body."_s}},
    {u"Cy <cy@example.org>"_s, u"Wed, 3 Jan 2024 09:15:00 -0500"_s, {u"Dotted lines"_s},
     {u"The next lines begin with a dot:"_s, u".hidden"_s, u"."_s, u"..two"_s, u"end"_s}},
};

QStringList listed(const QList<qsizetype> &positions)
{
    QStringList subjects;
    for (qsizetype position : positions)
        subjects << u' ' + mailbox[position].subjectLines.join(QString());
    return subjects;
}

qsizetype totalOctets()
{
    qsizetype total = 0;
    for (const TestMessage &message : mailbox)
        total += message.octets();
    return total;
}

// A message of the test corpus, as its file holds it; empty when it cannot be read.
QByteArray corpusMessage(const QString &name)
{
    QFile eml(u":/mail/"_s + name);
    return eml.open(QIODevice::ReadOnly) ? eml.readAll() : QByteArray();
}

// Dovecot holding the messages, in their order.
struct ServedMailbox {
    DovecotServer server;
    QStringList names;   // Maildir names, in the order of the messages

    explicit ServedMailbox(const QList<TestMessage> &messages = mailbox)
    {
        for (const TestMessage &message : messages)
            names << server.addMessage(message.rfc822());
    }
    explicit ServedMailbox(const QByteArray &rfc822) { names << server.addMessage(rfc822); }
    QStringList namesOf(const QList<qsizetype> &positions) const
    {
        QStringList kept;
        for (qsizetype position : positions)
            kept << names[position];
        return kept;
    }
    QString address() const { return u"127.0.0.1:%1"_s.arg(server.port()); }
};

// Five messages whose orders on the server, by size and by date all differ. Largest first: Charlie,
// Echo, Alpha, Delta, Bravo; newest first: Charlie, Alpha, Echo, Bravo, Delta.
TestMessage sortable(const QString &subject, const QString &date, int bodyLines)
{
    return {u"Sorter <sorter@example.org>"_s, date, {subject}, QStringList(bodyLines, QString(60, u'x'))};
}
const QList<TestMessage> sortableMailbox{
    sortable(u"Alpha"_s, u"Fri, 1 Mar 2024 10:00:00 +0000"_s, 20),
    sortable(u"Bravo"_s, u"Mon, 15 Jan 2024 10:00:00 +0000"_s, 2),
    sortable(u"Charlie"_s, u"Mon, 20 May 2024 10:00:00 +0000"_s, 80),
    sortable(u"Delta"_s, u"Sun, 24 Dec 2023 10:00:00 +0000"_s, 8),
    sortable(u"Echo"_s, u"Sat, 10 Feb 2024 10:00:00 +0000"_s, 40),
};

QStringList subjectsOf(const QString &letters)
{
    const QStringList all{u" Alpha"_s, u" Bravo"_s, u" Charlie"_s, u" Delta"_s, u" Echo"_s};
    QStringList subjects;
    for (const QChar letter : letters)
        subjects << all[letter.unicode() - u'A'];
    return subjects;
}

// A click on a column's header, where a person clicks it.
void clickHeader(const WindowSession &s, MessageListModel::Column column)
{
    QHeaderView *header = s.list()->header();
    const int section = int(column);
    const int left = header->sectionViewportPosition(section);
    QVERIFY(left >= 0 && left + header->sectionSize(section) <= header->viewport()->width());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(left + header->sectionSize(section) / 2, header->height() / 2));
}

// Which rows are struck through, as "x" for marked and "-" for not, in the order shown.
QString struckRows(const WindowSession &s)
{
    QString marks;
    for (int row = 0; row < s.rows(); ++row)
        marks += s.struck(row) ? u'x' : u'-';
    return marks;
}

} // namespace

class tst_Dovecot : public QObject
{
    Q_OBJECT

private slots:
    void sessionListsRetrievesAndDeletes();
    void wrongPasswordLeavesTheMailboxAlone();
    void resetTakesBackTheMarks_data();
    void resetTakesBackTheMarks();
    void marksOutliveALostConnection();
    void closingWhileABodyArrivesCarriesOutTheMarks_data();
    void closingWhileABodyArrivesCarriesOutTheMarks();
    void marksFollowTheirMessagesThroughSorting();
    void readableViewAndSaving();
    void latin1MessageInTheReadableView();
};

void tst_Dovecot::sessionListsRetrievesAndDeletes()
{
    ServedMailbox box;
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());

    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.subjects(), listed({0, 1, 2}));
    // The greeting, USER, PASS and STAT; the replies to TOP and LIST are not logged.
    QVERIFY(s.log().startsWith(u"+OK "_s));
    QCOMPARE(s.log().section(u"\r\n"_s, 1), u"+OK\r\n+OK Logged in.\r\n+OK 3 %1\r\n"_s.arg(totalOctets()));

    // Dovecot's TOP gives no size: the sizes come from LIST, counted with CR LF line ends.
    for (int row = 0; row < mailbox.size(); ++row) {
        s.select(row);
        QCOMPARE(s.text("txtFrom"), u' ' + mailbox[row].from);
        QCOMPARE(s.text("txtDate"), u' ' + mailbox[row].date);
        QCOMPARE(s.text("txtBytes"), QString::number(mailbox[row].octets()));
    }

    s.doubleClick(2);
    QCOMPARE(s.text("txtOutput"),
             u"+OK %1 octets\r\n"_s.arg(mailbox[2].octets()) + mailbox[2].sent() + u".\r\n"_s);
    QVERIFY(s.text("txtOutput").contains(u"\r\n..\r\n...two\r\n"_s));

    s.select(1);
    s.click("cmdDelete");
    QVERIFY(s.mailbox().messages().at(2).Deleted);
    QVERIFY(s.log().endsWith(u"+OK Marked to be deleted.\r\n"_s));
    QCOMPARE(box.server.messageFiles(), box.names);   // nothing goes before QUIT

    s.click("cmdDC");
    QVERIFY(s.disconnected());
    QVERIFY(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf({0, 2}), commitTimeoutMs);

    // The next connection lists what is left.
    s.click("cmdConnect");
    QCOMPARE(s.subjects(), listed({0, 2}));
    s.select(1);
    QCOMPARE(s.text("txtBytes"), QString::number(mailbox[2].octets()));
    s.click("cmdDC");
    QVERIFY(s.log().endsWith(u"+OK Logging out.\r\n"_s));
    QCOMPARE(box.server.messageFiles(), box.namesOf({0, 2}));
}

void tst_Dovecot::wrongPasswordLeavesTheMailboxAlone()
{
    ServedMailbox box;
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password() + u"-wrong"_s);

    s.click("cmdConnect");
    // QUIT goes out and is answered before the failure is logged.
    QVERIFY2(s.log().endsWith(u"\r\n+OK\r\n-ERR [AUTH] Authentication failed.\r\n+OK Logging out\r\n"
                              "***Quillbox: Login failure!"_s),
             qPrintable(s.log()));
    QVERIFY(s.disconnected());
    QCOMPARE(s.rows(), 0);
    QCOMPARE(box.server.messageFiles(), box.names);
}

void tst_Dovecot::resetTakesBackTheMarks_data()
{
    // Steps: "n" marks message n for deletion, "reset" takes back every mark so far.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qsizetype>>("kept");
    QTest::addColumn<QString>("farewell");
    QTest::newRow("reset after two marks") << QStringList{u"1"_s, u"3"_s, u"reset"_s} << QList<qsizetype>{0, 1, 2}
                                           << u"+OK Logging out.\r\n"_s;
    QTest::newRow("a mark after the reset stands") << QStringList{u"1"_s, u"reset"_s, u"3"_s}
                                                   << QList<qsizetype>{0, 1}
                                                   << u"+OK Logging out, messages deleted.\r\n"_s;
}

void tst_Dovecot::resetTakesBackTheMarks()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qsizetype>, kept);
    QFETCH(QString, farewell);
    ServedMailbox box;
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());

    s.click("cmdConnect");
    QCOMPARE(s.subjects(), listed({0, 1, 2}));
    for (const QString &step : steps) {
        if (step == u"reset"_s) {
            s.click("cmdRset");
            QVERIFY(s.log().endsWith(u"\r\n+OK\r\n"_s));
        } else {
            s.select(step.toInt() - 1);
            s.click("cmdDelete");
            QVERIFY(s.log().endsWith(u"+OK Marked to be deleted.\r\n"_s));
        }
        QVERIFY2(s.connected(), qPrintable(s.log()));
    }
    s.click("cmdDC");
    QVERIFY(s.log().endsWith(farewell));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf(kept), commitTimeoutMs);
}

// Two messages marked at once, then the link goes: Dovecot deletes nothing without QUIT, so the
// marks are carried out on a new connection, each message found by its unique id.
void tst_Dovecot::marksOutliveALostConnection()
{
    ServedMailbox box;
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    // Both chosen at once, and marked with the Delete key: Dovecot takes the two DELE together.
    s.select(0);
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      s.rowCentre(2));
    QTest::keyClick(s.list(), Qt::Key_Delete);
    s.settle();
    QVERIFY(s.log().endsWith(u"+OK Marked to be deleted.\r\n+OK Marked to be deleted.\r\n"_s));
    QVERIFY(s.struck(0) && !s.struck(1) && s.struck(2));

    // Dovecot drops the link; the marks are carried out on a new connection.
    QVERIFY(box.server.dropSessions());
    QTRY_VERIFY2_WITH_TIMEOUT(s.log().contains(u"***Quillbox: Deleted on a new connection: "_s), qPrintable(s.log()),
                              commitTimeoutMs);
    QVERIFY2(s.log().endsWith(u"***Quillbox: Deleted on a new connection: 1 (%1), 3 (%2)"_s
                                  .arg(mailbox[0].subjectLines.join(QString()), mailbox[2].subjectLines.join(QString()))),
             qPrintable(s.log()));
    QVERIFY(s.disconnected());
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf({1}), commitTimeoutMs);
}

// Two messages marked, a large one double-clicked, and the window closed while its body arrives:
// the window closes, and Dovecot holds the marked messages no more. The body comes in within the
// Stop's short grace and the QUIT goes out on the same connection; or it is still arriving, the
// connection is dropped, and the marks are carried out on a new one.
void tst_Dovecot::closingWhileABodyArrivesCarriesOutTheMarks_data()
{
    QTest::addColumn<bool>("slowLink");
    QTest::newRow("the body in within the grace") << false;
    QTest::newRow("the body still arriving after it, over a slow link") << true;
}

void tst_Dovecot::closingWhileABodyArrivesCarriesOutTheMarks()
{
    QFETCH(bool, slowLink);
    ServedMailbox box;
    // 4 MB: over the slow link (800 KB/s) it takes five seconds.
    box.names << box.server.addMessage("From: big@example.org\nSubject: Large\nDate: Thu, 4 Jan 2024 08:00:00 +0000\n\n"
                                       + QByteArray(79, 'b').append('\n').repeated(4 * 1024 * 1024 / 80));
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    ThrottlingProxy proxy(box.server.port(), 16 * 1024);
    QVERIFY(proxy.listen());
    WindowSession s(slowLink ? u"127.0.0.1:%1"_s.arg(proxy.port()) : box.address(), box.server.user(),
                    box.server.password());
    MessageBoxAnswerer answerer;
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.rows(), 4);
    s.select(0);
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(1));
    s.click("cmdDelete");
    QVERIFY(s.struck(0) && s.struck(1) && !s.struck(2));

    // Closed as soon as the body has begun to arrive, from the event loop as a person would.
    bool closedWhileArriving = false;
    QObject context;
    connect(&s.mailbox(), &Mailbox::bodyProgress, &context, [&](qint32 message, qint64 received) {
        if (message != 4 || received == 0 || context.property("closing").toBool())
            return;
        context.setProperty("closing", true);
        QMetaObject::invokeMethod(&context, [&] {
            closedWhileArriving = !s.mailbox().table().isRetrieved(4) && s.mailbox().isWaiting();
            s.window->close();
        }, Qt::QueuedConnection);
    });
    s.doubleClick(3, WindowSession::Then::GoOn);
    QTRY_VERIFY_WITH_TIMEOUT(!s.window->isVisible(), 15000);
    QVERIFY(closedWhileArriving);
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf({2, 3}), commitTimeoutMs);
    QVERIFY2(!s.log().contains(u"NOT deleted"_s), qPrintable(s.log()));
    QCOMPARE(answerer.seen, QStringList());
    const QString marked = u"1 (%1), 2 (%2)"_s.arg(mailbox[0].subjectLines.join(QString()),
                                                   mailbox[1].subjectLines.join(QString()));
    if (slowLink) {
        QVERIFY2(s.log().contains(u"***Quillbox: Stopped: the connection was closed without waiting for the server"_s),
                 qPrintable(s.log()));
        QVERIFY2(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n***Quillbox: Deleted on a new connection: "_s
                                  + marked),
                 qPrintable(s.log()));
    } else {
        QVERIFY2(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s), qPrintable(s.log()));
        QVERIFY(s.mailbox().table().isRetrieved(4));
    }
}

// Sorted by size and by date with clicks on the list's header, messages marked in those orders,
// and back in the server's order with a third click: each mark stays with its message, and Dovecot
// then holds exactly the unmarked ones.
void tst_Dovecot::marksFollowTheirMessagesThroughSorting()
{
    ServedMailbox box(sortableMailbox);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.subjects(), subjectsOf(u"ABCDE"_s));

    // Weeding starts from the largest and the newest: a first click sorts those columns downwards.
    using Column = MessageListModel::Column;
    clickHeader(s, Column::Size);
    QCOMPARE(s.subjects(), subjectsOf(u"CEADB"_s));
    // The second largest and the smallest; the details are those of the message chosen.
    s.select(1);
    QCOMPARE(s.text("txtBytes"), QString::number(sortableMailbox[4].octets()));
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, Qt::ControlModifier, s.rowCentre(4));
    QCOMPARE(s.text("txtBytes"), QString::number(sortableMailbox[1].octets()));
    s.click("cmdDelete");
    QCOMPARE(struckRows(s), u"-x--x"_s);

    clickHeader(s, Column::Date);
    QCOMPARE(s.subjects(), subjectsOf(u"CAEBD"_s));
    QCOMPARE(struckRows(s), u"--xx-"_s);
    // The oldest.
    s.select(4);
    QCOMPARE(s.text("txtDate"), u' ' + sortableMailbox[3].date);
    s.click("cmdDelete");
    QCOMPARE(struckRows(s), u"--xxx"_s);

    clickHeader(s, Column::Date);
    QCOMPARE(s.subjects(), subjectsOf(u"DBEAC"_s));
    QCOMPARE(struckRows(s), u"xxx--"_s);
    clickHeader(s, Column::Date);
    QCOMPARE(s.list()->header()->sortIndicatorSection(), -1);
    QCOMPARE(s.subjects(), subjectsOf(u"ABCDE"_s));
    QCOMPARE(struckRows(s), u"-x-xx"_s);
    for (const qint32 n : {1, 2, 3, 4, 5})
        QCOMPARE(s.mailbox().messages().at(n).Deleted, n == 2 || n == 4 || n == 5);
    QCOMPARE(box.server.messageFiles(), box.names);   // nothing goes before QUIT

    s.click("cmdDC");
    QVERIFY2(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s), qPrintable(s.log()));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf({0, 2}), commitTimeoutMs);
}

// A message with attachments, one of them named to reach outside the folder and to read backwards:
// the readable view decodes it, the choice is remembered, Ctrl+S saves the message as Dovecot holds
// it, and Ctrl+Shift+S its attachments, decoded, under safe names and nowhere else.
void tst_Dovecot::readableViewAndSaving()
{
    const QByteArray message = corpusMessage(u"mixed-attachments.eml"_s);
    QVERIFY(!message.isEmpty());
    ServedMailbox box(message);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    QApplication::setActiveWindow(s.window);
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    s.doubleClick(0);
    QVERIFY(s.text("txtOutput").startsWith(u"+OK "_s));   // the reply as received, by default
    QVERIFY(s.text("txtOutput").contains(u"JVBERi0xLjQKJeLjz9MKAP8="_s));

    auto *readable = s.window->findChild<QCheckBox *>(u"chkReadable"_s);
    readable->click();
    const QString view = s.text("txtOutput");
    QVERIFY2(view.startsWith(u"From: Ann <ann@example.org>\n"_s) && view.contains(u"\nHere are the files.\n"_s)
                 && view.contains(u"report.pdf (application/pdf, "_s) && !view.contains(u"JVBERi0"_s),
             qPrintable(view));

    // Saved as the server holds it: its lines end in CR LF, and the forwarded message's ".end"
    // line has lost the dot Dovecot put in front of it.
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir(u"attachments"_s));
    {
        FileDialogAnswerer choose(out.filePath(u"saved.eml"_s));
        QTest::keySequence(s.window, QKeySequence::Save);
        QCOMPARE(choose.seen, QStringList{u"Save Message"_s});
    }
    QFile saved(out.filePath(u"saved.eml"_s));
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(QDir(out.path()).entryList().join(u'|')));
    QCOMPARE(saved.readAll(), QByteArray(message).replace("\n", "\r\n"));

    const QString folder = out.filePath(u"attachments"_s);
    // The offscreen platform gives the focus back to no window once the dialog is gone.
    QApplication::setActiveWindow(s.window);
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    {
        FileDialogAnswerer choose(folder);
        QTest::keySequence(s.window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(choose.seen, QStringList{u"Save Attachments Into"_s});
    }
    // Attachments are written a few at a time, with the window answering meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files, QDir::Name),
                              (QStringList{u"Minutes.eml"_s, u"attachment.png"_s, u"fdp.exe"_s, u"report.pdf"_s,
                                           u"Ärger.txt"_s}), 5000);
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{u"attachments"_s, u"saved.eml"_s}));
    QFile pdf(QDir(folder).filePath(u"report.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), QByteArray::fromBase64("JVBERi0xLjQKJeLjz9MKAP8="));

    // The choice of view outlives the program.
    s.click("cmdDC");
    s.reopen();
    QVERIFY(s.window->findChild<QCheckBox *>(u"chkReadable"_s)->isChecked());
}

// A Latin-1 message in 8 bits, as older mail programs send it: its text is not UTF-8, so the
// readable view reads it from the bytes Dovecot sent, header and body.
void tst_Dovecot::latin1MessageInTheReadableView()
{
    const QByteArray message = corpusMessage(u"latin1-8bit.eml"_s);
    QVERIFY(!message.isEmpty());
    ServedMailbox box(message);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.rowText(0), u" Grüße – bis bald"_s);
    s.doubleClick(0);
    QVERIFY(s.text("txtOutput").startsWith(u"+OK "_s));
    QVERIFY(!s.mailbox().table().retrieved(1).BodyExact);

    s.window->findChild<QCheckBox *>(u"chkReadable"_s)->click();
    s.settle();
    QCOMPARE(s.mailbox().heldMessage(1), std::optional(QByteArray(message).replace("\n", "\r\n")));
    const QString view = s.text("txtOutput");
    QVERIFY2(view.startsWith(u"From: Jürgen <juergen@example.de>\n"_s), qPrintable(view));
    QVERIFY2(view.contains(u"\nSubject: Grüße – bis bald\n"_s), qPrintable(view));
    QVERIFY2(view.endsWith(u"\n\nSchöne Grüße aus Köln."_s), qPrintable(view));
    s.click("cmdDC");
}

QTEST_MAIN(tst_Dovecot)
#include "tst_dovecot.moc"
