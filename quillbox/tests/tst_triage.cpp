// Triage through a real POP3 server, Dovecot, and the real window: the server's verdict on its
// row, rules on senders made from the list's context menu that mark as each listing ends (and
// delete nothing before Disconnect), the rules editor, and where the links of an HTML message lead.
#include "dovecot/dovecotserver.h"
#include "support/windowsession.h"

#include "account/senderrules.h"
#include "account/settingsnames.h"
#include "mailbox/messagetable.h"
#include "platform/statusline.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int commitTimeoutMs = 10000;
constexpr int dialogTimeoutMs = 10000;

// A message as it lies in the Maildir: the receiving server's fields first, then the sender's.
QByteArray mail(const QByteArray &from, const QByteArray &subject, const QByteArray &fieldsAbove = {},
                const QByteArray &body = "Hello.\n")
{
    return fieldsAbove + "From: " + from + "\nSubject: " + subject + "\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n\n" + body;
}

const QByteArray received = "Received: from mail.sender.example (mail.sender.example [192.0.2.7])\n"
                            "\tby mx.example.org with ESMTPS id 4T2abc; Mon, 1 Jan 2024 10:00:01 +0000\n";

// Dovecot with these messages, in order, and the window on it.
struct Served {
    DovecotServer server;
    QStringList names;   // Maildir names, in the order of the messages

    explicit Served(const QList<QByteArray> &messages)
    {
        for (const QByteArray &message : messages)
            names << server.addMessage(message);
    }
    QString address() const { return u"127.0.0.1:%1"_s.arg(server.port()); }
    QStringList namesOf(const QList<int> &positions) const
    {
        QStringList kept;
        for (int position : positions)
            kept << names[position];
        return kept;
    }
};

QString statusText(const WindowSession &s)
{
    return s.window->findChild<StatusLine *>(u"statusLine"_s)->text();
}

// The rows struck through as marked, by position.
QList<int> struckRows(const WindowSession &s)
{
    QList<int> struck;
    for (int row = 0; row < s.rows(); ++row) {
        if (s.struck(row))
            struck << row;
    }
    return struck;
}

// These rows chosen in the list, the first of them current, as a person chooses them before the
// context menu.
void choose(const WindowSession &s, const QList<int> &rows)
{
    s.select(rows.first());
    QItemSelection chosen;
    for (int row : rows)
        chosen.select(s.row(row), s.row(row));
    s.list()->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Triggers one of the list's context-menu actions, found by its name, once it can be used; false
// when it never could.
bool trigger(const WindowSession &s, const char *name)
{
    auto *action = s.window->findChild<QAction *>(QLatin1String(name));
    if (!action || !s.list()->actions().contains(action) || !action->isEnabled())
        return false;
    action->trigger();
    return s.settle();
}

// Does `work` to the first modal dialog of this name that comes up, then closes it; the dialog's
// exec() in the window returns meanwhile, as with a person at it.
class DialogDriver : public QObject
{
public:
    DialogDriver(const QString &name, std::function<void(QDialog *)> work)
        : name(name)
        , work(std::move(work))
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->objectName() != this->name)
                return;
            timer.stop();
            this->work(dialog);
            dialog->reject();
            done = true;
        });
        timer.start();
    }
    bool done = false;

private:
    QString name;
    std::function<void(QDialog *)> work;
    QTimer timer;
};

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// A message and what its row shows: the tool tip's lines that speak against it (none for a row
// with nothing against it), and what the first column says when read aloud.
struct Verdict {
    const char *tag;
    QByteArray message;
    QString subject;
    bool judgedSpam = false;
    QStringList suspicions;
    QString spoken;
};

const QByteArray assassinSpam = "X-Spam-Flag: YES\nX-Spam-Status: Yes, score=7.3 required=5.0 tests=BAYES_99,\n"
                                "\tURIBL_BLACK autolearn=no version=3.4.6\n";
const QString judgedLine = u"The server judged: spam, score 7.3"_s;

// Each after a plain message, so that no row under test is the first, current one.
const QList<Verdict> verdicts{
    {"SpamAssassin judged spam", mail("Offers <offers@shop.example>", "Deals", assassinSpam + received), u"Deals"_s,
     true, {judgedLine}, u"Deals, judged spam by the server"_s},
    {"rspamd judged spam",
     mail("Offers <offers@shop.example>", "Rspamd deals",
          "X-Spamd-Result: default: False [7.30 / 15.00];\n\tBAYES_SPAM(5.10)[99.99%];\n"
          "X-Rspamd-Action: add header\nX-Spam: Yes\n" + received),
     u"Rspamd deals"_s, true, {judgedLine}, u"Rspamd deals, judged spam by the server"_s},
    // The sender's clean verdict below the receiving server's hides nothing.
    {"a clean verdict forged below the server's spam verdict",
     mail("Offers <offers@shop.example>", "Forged clean",
          assassinSpam + received + "X-Spam-Flag: NO\nX-Spam-Status: No, score=-9.0\n"),
     u"Forged clean"_s, true, {judgedLine}, u"Forged clean, judged spam by the server"_s},
    // Below the server's clean verdict, or where the server wrote none, a forged one changes nothing.
    {"a spam verdict forged below the server's clean verdict",
     mail("Ann <ann@example.org>", "Forged spam",
          "X-Spam-Status: No, score=0.1 required=5.0\nX-Rspamd-Action: no action\n" + received
              + "X-Spam-Status: Yes, score=99.0\nX-Rspamd-Action: reject\n"),
     u"Forged spam"_s, false, {}, {}},
    {"a clean verdict forged, none from the server",
     mail("Ann <ann@example.org>", "No verdict", received + "X-Spam-Status: No, score=-50.0\n"), u"No verdict"_s,
     false, {}, {}},
    // A failed check in the topmost Authentication-Results is shown, and is no spam verdict.
    {"DKIM failed on top, a pass forged below",
     mail("Bank <news@example.com>", "Statement",
          "Authentication-Results: mx.example.org;\n\tdkim=fail (signature did not verify) header.d=example.com;\n"
          "\tspf=pass smtp.mailfrom=example.com\n" + received
              + "Authentication-Results: mx.example.org; dkim=pass header.d=example.com\n"),
     u"Statement"_s, false, {u"DKIM failed for example.com"_s}, u"Statement, a check of its sender failed"_s},
    {"a failure forged below the server's pass",
     mail("Bank <news@example.com>", "Passed",
          "Authentication-Results: mx.example.org; dkim=pass header.d=example.com\n" + received
              + "Authentication-Results: mx.example.org; dkim=fail header.d=example.com\n"),
     u"Passed"_s, false, {}, {}},
    {"a display name in disguise", mail("\"support@bank.example\" <x@evil.example>", "Your account"),
     u"Your account"_s, false, {u"The name shows support@bank.example, but the mail comes from x@evil.example"_s},
     u"Your account, its sender's name is another address"_s},
};

} // namespace

class tst_Triage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void verdictOnTheRow_data();
    void verdictOnTheRow();
    void rulesFromTheMenuMarkAtEveryListing();
    void theEditorListsAndRemovesRules();
    void readableViewShowsWhereLinksLead();

private:
    // Every message of `verdicts`, each after a plain one, listed in one window.
    std::unique_ptr<Served> judged;
    std::unique_ptr<WindowSession> judgedSession;
};

void tst_Triage::initTestCase()
{
    QList<QByteArray> messages;
    for (const Verdict &verdict : verdicts)
        messages << mail("Cy <cy@example.org>", "Plain") << verdict.message;
    judged = std::make_unique<Served>(messages);
    QVERIFY2(judged->server.start(), qPrintable(judged->server.errorString()));
    judgedSession = std::make_unique<WindowSession>(judged->address(), judged->server.user(), judged->server.password());
    judgedSession->click("cmdConnect");
    QVERIFY2(judgedSession->connected(), qPrintable(judgedSession->log()));
    QCOMPARE(judgedSession->rows(), messages.size());
}

void tst_Triage::cleanupTestCase()
{
    judgedSession.reset();
    judged.reset();
}

void tst_Triage::verdictOnTheRow_data()
{
    QTest::addColumn<int>("position");
    for (int position = 0; position < verdicts.size(); ++position)
        QTest::newRow(verdicts[position].tag) << position;
}

void tst_Triage::verdictOnTheRow()
{
    QFETCH(int, position);
    const Verdict &verdict = verdicts[position];
    const WindowSession &s = *judgedSession;
    const int plainRow = 2 * position;
    const int row = plainRow + 1;
    QCOMPARE(s.rowText(row), u' ' + verdict.subject);   // its header was read
    QCOMPARE(s.mailbox().messages().at(row + 1).JudgedSpam, verdict.judgedSpam);

    QVERIFY(s.row(plainRow).data(Qt::DecorationRole).isNull());
    QVERIFY(s.row(plainRow).data(Qt::AccessibleTextRole).isNull());
    QVERIFY(!s.rowToolTip(plainRow).contains(u"server"_s));

    const QString tip = s.rowToolTip(row);
    QCOMPARE(!s.row(row).data(Qt::DecorationRole).value<QIcon>().isNull(), !verdict.suspicions.isEmpty());
    for (const QString &line : verdict.suspicions)
        QVERIFY2(tip.contains(line.toHtmlEscaped()), qPrintable(tip));
    QVERIFY2(tip.contains(u"judged"_s) == verdict.judgedSpam, qPrintable(tip));
    QVERIFY2(tip.contains(u" failed"_s) == verdict.spoken.contains(u"failed"_s), qPrintable(tip));
    const QString accessible = s.row(row).data(Qt::AccessibleTextRole).toString();
    if (verdict.spoken.isEmpty())
        QVERIFY2(accessible.isEmpty(), qPrintable(accessible));
    else
        QCOMPARE(accessible.trimmed(), verdict.spoken);
    // Only the first column carries it.
    QVERIFY(s.row(row, 1).data(Qt::DecorationRole).isNull());
}

// Rules made from the context menu on the chosen messages: they mark at once, Reset takes the marks
// back, and after a restart the rules (and the choice to mark server spam) mark as the listing
// ends; nothing is deleted before Disconnect. A trusted sender is never marked.
void tst_Triage::rulesFromTheMenuMarkAtEveryListing()
{
    Served box({
        mail("Ann <ann@example.org>", "Hello"),                                           // 0
        mail("Offers <offers@bad.example>", "Deal one"),                                  // 1 blocked sender
        mail("=?UTF-8?Q?Offers?= <OFFERS@Bad.Example>", "Deal two"),                      // 2 the same, other case
        mail("Promo <promo@example.com>", "Promotion"),                                   // 3 blocked domain
        mail("List <list@news.example.com>", "Newsletter"),                               // 4 its subdomain
        mail("Look <x@badexample.com>", "Look-alike"),                                    // 5 not in the domain
        mail("Boss <boss@example.com>", "From the boss", assassinSpam + received),                // 6 trusted, judged spam
        mail("Stranger <s@other.example>", "Judged spam", assassinSpam + received),               // 7 judged spam
        mail("Checker <c@another.example>", "Failed check",
             "Authentication-Results: mx.example.org; dkim=fail header.d=another.example\n" + received),  // 8
    });
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    // The actions are there from the start, waiting for a connection.
    for (const char *name : {"actBlockSender", "actBlockDomain", "actTrustSender", "actMarkSender", "actMarkServerSpam"}) {
        auto *action = s.window->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action && !action->isEnabled(), name);
    }
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.rows(), 9);
    QCOMPARE(struckRows(s), QList<int>());   // no rules yet

    choose(s, {6});
    QVERIFY(trigger(s, "actTrustSender"));
    QCOMPARE(struckRows(s), QList<int>());
    QCOMPARE(statusText(s), u"Never mark mail from boss@example.com"_s);

    choose(s, {1});
    QVERIFY(trigger(s, "actBlockSender"));
    QCOMPARE(struckRows(s), (QList<int>{1, 2}));

    // The domain and its subdomains; not a look-alike, never the trusted sender.
    choose(s, {3});
    QVERIFY(trigger(s, "actBlockDomain"));
    QCOMPARE(struckRows(s), (QList<int>{1, 2, 3, 4}));

    // Judged spam by the server: not the trusted sender's, not a failed check.
    QVERIFY(trigger(s, "actMarkServerSpam"));
    QCOMPARE(struckRows(s), (QList<int>{1, 2, 3, 4, 7}));

    // Marking by sender marks each of the chosen senders' messages, whatever the rules say.
    s.click("cmdRset");
    QCOMPARE(struckRows(s), QList<int>());
    choose(s, {0, 5});
    QVERIFY(trigger(s, "actMarkSender"));
    QCOMPARE(struckRows(s), (QList<int>{0, 5}));
    s.click("cmdRset");
    QCOMPARE(struckRows(s), QList<int>());

    // Marking server spam as each listing ends is chosen on the Settings page.
    auto *markSpam = s.window->findChild<QCheckBox *>(u"chkMarkSpam"_s);
    QVERIFY(!markSpam->isChecked());
    markSpam->click();
    QVERIFY(markSpam->isChecked());
    QCOMPARE(struckRows(s), QList<int>());   // it takes effect at the next listing

    s.click("cmdDC");
    QVERIFY(s.disconnected());
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.names, commitTimeoutMs);   // nothing was deleted

    // After a restart, the rules and the choice are still there, and mark as the listing ends.
    s.reopen();
    QVERIFY(s.window->findChild<QCheckBox *>(u"chkMarkSpam"_s)->isChecked());
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.rows(), 9);
    QCOMPARE(struckRows(s), (QList<int>{1, 2, 3, 4, 7}));
    for (int row : {1, 2, 3, 4, 7})
        QVERIFY(s.mailbox().messages().at(row + 1).Deleted);
    const QString marked = u"Marked 5 by rule: 4 from blocked senders, 1 judged spam by the server"_s;
    QVERIFY2(s.log().contains(u"***Quillbox: "_s + marked), qPrintable(s.log()));
    QCOMPARE(statusText(s), marked);
    QCOMPARE(box.server.messageFiles(), box.names);   // marked, not deleted

    s.click("cmdDC");
    QVERIFY(s.disconnected());
    QVERIFY(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), box.namesOf({0, 5, 6, 8}), commitTimeoutMs);
}

// The editor lists the account's rules in words and removes the chosen one, for good.
void tst_Triage::theEditorListsAndRemovesRules()
{
    WindowSession s(u"127.0.0.1:1"_s, u"ann"_s, u"pw"_s);
    {
        SenderRules rules(s.store, SettingsNames::Rules);
        QCOMPARE(rules.add({SenderRules::Kind::BlockedSender, u"offers@bad.example"_s}), std::nullopt);
        QCOMPARE(rules.add({SenderRules::Kind::BlockedDomain, u"Example.COM"_s}), std::nullopt);
        QCOMPARE(rules.add({SenderRules::Kind::TrustedSender, u"boss@example.com"_s}), std::nullopt);
    }
    s.reopen();

    QStringList listed;
    QStringList afterRemoving;
    DialogDriver driver(u"dlgRules"_s, [&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>(u"lstRules"_s);
        auto *remove = dialog->findChild<QPushButton *>(u"cmdRemoveRule"_s);
        if (!list || !remove)
            return;
        listed = itemTexts(list);
        list->setCurrentRow(1);
        remove->click();
        afterRemoving = itemTexts(list);
    });
    s.press("cmdRules");
    QTRY_VERIFY_WITH_TIMEOUT(driver.done, dialogTimeoutMs);
    QCOMPARE(listed, (QStringList{u"Always mark mail from offers@bad.example"_s,
                                  u"Always mark mail from example.com and its subdomains"_s,
                                  u"Never mark mail from boss@example.com"_s}));
    QCOMPARE(afterRemoving, (QStringList{u"Always mark mail from offers@bad.example"_s,
                                         u"Never mark mail from boss@example.com"_s}));

    // Kept in the settings file: a restart sees the same rules.
    s.reopen();
    const SenderRules kept(s.store, SettingsNames::Rules);
    QCOMPARE(kept.rules(), (QList<SenderRules::Rule>{{SenderRules::Kind::BlockedSender, u"offers@bad.example"_s},
                                                     {SenderRules::Kind::TrustedSender, u"boss@example.com"_s}}));
    QCOMPARE(kept.decide(u"promo@example.com"), SenderRules::Decision::None);
}

// An HTML-only message in the readable view: each link's text followed by where it leads, and a
// warning where the text reads as another host.
void tst_Triage::readableViewShowsWhereLinksLead()
{
    Served box({mail("Shop <offers@shop.example>", "Offers",
                     "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n",
                     "<html><body><p><a href=\"https://deals.example/offer?id=7\">See all deals</a></p>\n"
                     "<p>Sign in at <a href=\"https://evil.example/login\">www.bank.example</a></p></body></html>\n")});
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    s.window->findChild<QCheckBox *>(u"chkReadable"_s)->click();
    s.doubleClick(0);
    QVERIFY(s.mailbox().table().isRetrieved(1));
    const QString view = s.text("txtOutput");
    QVERIFY2(view.contains(u"\nSee all deals <https://deals.example/offer?id=7>\n"_s), qPrintable(view));
    QVERIFY2(view.contains(u"\nSign in at www.bank.example <https://evil.example/login> [The link text shows "
                           "www.bank.example, but the link leads to evil.example.]"_s),
             qPrintable(view));
    QVERIFY2(!view.contains(u"<a "_s), qPrintable(view));
}

QTEST_MAIN(tst_Triage)
#include "tst_triage.moc"
