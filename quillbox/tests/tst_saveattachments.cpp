// Saving: where each attachment goes in the chosen folder, that nothing is ever written outside
// it, and the write itself, byte for byte or with its reason.
#include "message/saveplan.h"
#include "message/savefile.h"
#include "text/storedmessage.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The content is the name in UTF-8, so each written file can be matched to the attachment it came
// from.
Attachment named(const QString &name, const QString &type = u"application/octet-stream"_s)
{
    Attachment attachment;
    attachment.name = name;
    attachment.mimeType = type;
    attachment.content = name.toUtf8();
    return attachment;
}

// Only the type, the flag and the subject are set; name and content stay default-constructed, so
// such a file is written empty.
Attachment forwarded(const QString &subject)
{
    Attachment attachment;
    attachment.mimeType = u"message/rfc822"_s;
    attachment.isForwardedMessage = true;
    attachment.forwardedSubject = subject;
    return attachment;
}

// A marker text is returned when the file cannot be opened, so a comparison with expected bytes
// fails visibly instead of matching an empty read.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What lies in the folder, name by name, with the target of each link: to see that nothing changed.
QStringList entriesOf(const QString &path)
{
    QStringList entries;
    const QDir folder(path);
    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    for (const QFileInfo &entry : folder.entryInfoList(everything, QDir::Name))
        entries.append(entry.fileName() + (entry.isSymLink() ? u" -> "_s + entry.symLinkTarget() : u""_s));
    return entries;
}

} // namespace

// Registers the list type so it can be a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QList<Attachment>)

class SaveAttachmentsTest : public QObject
{
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void nothingOutsideTheFolder();
    void writes_data();
    void writes();
    void failures();
};

void SaveAttachmentsTest::plan_data()
{
    // What the folder holds before: "name" a file, "name/" a folder, "name@" a link out of it,
    // "name@?" a link to a file that is not there yet.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QList<Attachment>>("attachments");
    QTest::addColumn<QStringList>("names");   // "?" after a name: it is there, ask first

    QTest::newRow("names as they come") << QStringList() << QList{named(u"report.pdf"_s), named(u"b.txt"_s)}
                                        << QStringList{u"report.pdf"_s, u"b.txt"_s};
    QTest::newRow("hostile names made safe")
        << QStringList()
        << QList{named(u"../../.bashrc"_s), named(u"..\\..\\x.exe"_s), named(u"CON"_s), named(u"/etc/passwd"_s)}
        << QStringList{u"bashrc"_s, u"x.exe"_s, u"_CON"_s, u"passwd"_s};
    // Clashes are found regardless of case and numbering runs on across the batch: "A.PDF" keeps
    // its own spelling but gets (3), and the stripped "../a.pdf" gets (4).
    QTest::newRow("the same name, in any case, numbered")
        << QStringList() << QList{named(u"a.pdf"_s), named(u"a.pdf"_s), named(u"A.PDF"_s), named(u"../a.pdf"_s)}
        << QStringList{u"a.pdf"_s, u"a (2).pdf"_s, u"A (3).PDF"_s, u"a (4).pdf"_s};
    QTest::newRow("a file of that name: ask") << QStringList{u"a.pdf"_s} << QList{named(u"a.pdf"_s)}
                                              << QStringList{u"a.pdf?"_s};
    QTest::newRow("a numbered name that is there: ask too")
        << QStringList{u"a.pdf"_s, u"a (2).pdf"_s} << QList{named(u"a.pdf"_s), named(u"a.pdf"_s)}
        << QStringList{u"a.pdf?"_s, u"a (2).pdf?"_s};
    // A link is never taken as a target, whether or not its target exists; the next free number is
    // used instead.
    QTest::newRow("a link out of the folder is passed over")
        << QStringList{u"a.pdf@"_s} << QList{named(u"a.pdf"_s)} << QStringList{u"a (2).pdf"_s};
    QTest::newRow("a link that leads nowhere yet is passed over")
        << QStringList{u"new.txt@?"_s} << QList{named(u"new.txt"_s)} << QStringList{u"new (2).txt"_s};
    // A folder is skipped the same way, and so is the link at the next number, leaving (3).
    QTest::newRow("a folder of that name is passed over")
        << QStringList{u"a.pdf/"_s, u"a (2).pdf@"_s} << QList{named(u"a.pdf"_s)} << QStringList{u"a (3).pdf"_s};
    // Without a name the stem is "attachment" and the extension comes from the MIME type; the
    // second PNG clashes with the first and is numbered.
    QTest::newRow("no name: a word and the type's extension")
        << QStringList() << QList{named({}, u"application/pdf"_s), named({}, u"image/png"_s), named({}, u"image/png"_s)}
        << QStringList{u"attachment.pdf"_s, u"attachment.png"_s, u"attachment (2).png"_s};
    QTest::newRow("no name, a type without extension")
        << QStringList() << QList{named({}, u"application/x-nobody-knows"_s)} << QStringList{u"attachment"_s};
    // Subjects are made safe like message names, slashes becoming underscores; a subject that
    // leaves nothing gives "forwarded message", and two of those clash and are numbered.
    QTest::newRow("forwarded messages by their subjects")
        << QStringList()
        << QList{forwarded(u"Minutes"_s), forwarded(u"../../etc/passwd"_s), forwarded({}), forwarded(u" . . "_s),
                 forwarded(u"Re: x"_s)}
        << QStringList{u"Minutes.eml"_s, u"_.._etc_passwd.eml"_s, u"forwarded message.eml"_s,
                       u"forwarded message (2).eml"_s, u"Re_ x.eml"_s};

    // Numbered on from the last twin, in one pass; a link in the way is still passed over.
    const QList<Attachment> twins(8'000, named(u"same.txt"_s));
    // The plain name comes first, then numbers from 2 on, leaving out 5 for the link in the way; 1
    // + 3 + 7,996 names end at "same (8001).txt".
    QStringList numbered{u"same.txt"_s};
    for (int number = 2; numbered.size() < twins.size(); ++number) {
        if (number != 5)
            numbered.append(u"same (%1).txt"_s.arg(number));
    }
    QTest::newRow("8,000 twins") << QStringList{u"same (5).txt@"_s} << twins << numbered;
}

void SaveAttachmentsTest::plan()
{
    QFETCH(QStringList, present);
    QFETCH(QList<Attachment>, attachments);
    QFETCH(QStringList, names);

    // The folder and its sibling "outside" share one temporary root, so anything written outside
    // the folder lands where the test can see it, and the whole tree is removed when root goes out
    // of scope.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(u"folder"_s) && QDir(root.path()).mkdir(u"outside"_s));
    const QString folder = root.filePath(u"folder"_s);
    QVERIFY(writeFile(root.filePath(u"outside/victim"_s), "victim"));
    for (const QString &entry : present) {
        // Strips the markers to get the entry's name: "a.pdf@?" and "a.pdf/" both give "a.pdf".
        const QString path = folder + u'/' + entry.section(u'@', 0, 0).section(u'/', 0, 0);
        if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkdir(path));
        else if (entry.endsWith(u"@?"_s))
            QVERIFY(QFile::link(root.filePath(u"outside/not-yet"_s), path));
        else if (entry.endsWith(u'@'))
            QVERIFY(QFile::link(root.filePath(u"outside/victim"_s), path));
        else
            QVERIFY(writeFile(path, "there before"));
    }

    const QList<SaveTarget> targets = planSaving(folder, attachments);
    QStringList planned;
    for (const SaveTarget &target : targets) {
        const QFileInfo entry(target.path);
        // The target must lie directly in the folder, not in a subfolder or elsewhere.
        QCOMPARE(entry.absolutePath(), QFileInfo(folder).absoluteFilePath());
        planned.append(entry.fileName() + (target.exists ? u"?"_s : QString()));
    }
    QCOMPARE(planned, names);
}

// Every way out a name or a link could offer, written as if the person agreed to every question:
// everything lands in the folder, and what lies outside it stays as it was.
void SaveAttachmentsTest::nothingOutsideTheFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir top(root.path());
    QVERIFY(top.mkdir(u"folder"_s) && top.mkdir(u"outside"_s));
    const QString folder = top.filePath(u"folder"_s);
    const QString outside = top.filePath(u"outside"_s);
    QVERIFY(writeFile(outside + u"/victim.txt"_s, "victim"));
    // Three links lead out: to an existing file, to a file not there yet, and to the outside
    // folder itself; mine.txt is a plain file that may be replaced.
    QVERIFY(QFile::link(outside + u"/victim.txt"_s, folder + u"/evil.txt"_s));
    QVERIFY(QFile::link(outside + u"/new.txt"_s, folder + u"/new.txt"_s));
    QVERIFY(QFile::link(outside, folder + u"/sub"_s));
    QVERIFY(writeFile(folder + u"/mine.txt"_s, "mine"));
    // Snapshots taken before any write, to show afterwards that nothing outside was added, removed
    // or retargeted.
    const QStringList outsideBefore = entriesOf(outside);
    const QStringList topBefore = entriesOf(root.path());

    // Each name offers one route out: a link's name, a path through the linked folder, climbs with
    // either separator, an absolute path, bare dots, and a forwarded subject.
    const QList<Attachment> attachments{
        named(u"evil.txt"_s), named(u"new.txt"_s), named(u"sub"_s), named(u"sub/victim.txt"_s),
        named(u"../outside/victim.txt"_s), named(u"..\\outside\\victim.txt"_s), named(u"../../escape"_s),
        named(u"/tmp/absolute"_s), named(u"."_s), named(u".."_s), named(u"mine.txt"_s), forwarded(u"../x"_s)};
    const QList<SaveTarget> targets = planSaving(folder, attachments);
    QCOMPARE(targets.size(), attachments.size());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const std::optional<QString> failure = saveFile(targets[i].path, attachments[i].content);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(contentOf(targets[i].path), attachments[i].content);
    }

    QCOMPARE(entriesOf(outside), outsideBefore);
    QCOMPARE(contentOf(outside + u"/victim.txt"_s), QByteArray("victim"));
    QCOMPARE(entriesOf(root.path()), topBefore);
    // The folder holds its three links and the file that was there, replaced, and one new plain
    // file for each of the other attachments.
    const QFileInfoList inFolder = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Three links plus one entry per attachment: mine.txt is replaced in place and the other
    // eleven targets are new names, so 3 + 12 = 15.
    QCOMPARE(inFolder.size(), 3 + attachments.size());
    for (const QFileInfo &entry : inFolder)
        QVERIFY2(entry.isSymLink() || entry.isFile(), qPrintable(entry.fileName()));
    // named() gives each attachment its own name as content, so the replaced file now holds
    // "mine.txt".
    QCOMPARE(contentOf(folder + u"/mine.txt"_s), QByteArray("mine.txt"));
}

void SaveAttachmentsTest::writes_data()
{
    QTest::addColumn<QByteArray>("before");   // "-" for no file there
    QTest::addColumn<QByteArray>("bytes");

    // NUL, 0xFF and CR LF must come back unchanged, so no text-mode translation may touch the
    // bytes.
    QTest::newRow("a new file") << QByteArray("-") << QByteArrayLiteral("line\r\n\0\xff\r\n");
    QTest::newRow("an empty file") << QByteArray("-") << QByteArray();
    // The old content is longer than the new, so the file must end up truncated, not just
    // overwritten from the start.
    QTest::newRow("a file there is replaced") << QByteArray("a longer old content") << QByteArray("new");
    // The expected bytes are whatever storedMessage() returns for this reply, written back
    // exactly.
    QTest::newRow("the message as the server holds it")
        << QByteArray("-") << storedMessage("+OK 20 octets\r\nSubject: s\r\n\r\n..dot\r\n.\r\n");
}

void SaveAttachmentsTest::writes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"saved.eml"_s);
    if (before != "-")
        QVERIFY(writeFile(path, before));

    const std::optional<QString> failure = saveFile(path, bytes);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    QCOMPARE(contentOf(path), bytes);
    // Hidden is in the filter so a leftover whose name starts with a dot would also be caught.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"saved.eml"_s});   // no file of QSaveFile's left behind
}

void SaveAttachmentsTest::failures()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString victim = folder.filePath(u"victim"_s);
    const QString link = folder.filePath(u"link.txt"_s);
    QVERIFY(writeFile(victim, "victim"));
    QVERIFY(QFile::link(victim, link));

    // Saving to a path that is itself a symbolic link is refused, and the text must name that path
    // with native separators and say why.
    const std::optional<QString> refused = saveFile(link, "through the link");
    QVERIFY(refused);
    QVERIFY2(refused->contains(QDir::toNativeSeparators(link)) && refused->contains(u"symbolic link"_s),
             qPrintable(*refused));
    // The refusal leaves both the link's target and the link itself unchanged.
    QCOMPARE(contentOf(victim), QByteArray("victim"));
    QVERIFY(QFileInfo(link).isSymLink());

    const QString underAFile = victim + u"/x.txt"_s;   // a file is no folder, whoever runs the test
    const std::optional<QString> failed = saveFile(underAFile, "x");
    QVERIFY(failed);
    // The failure text starts with the native path and " was not saved: ", and the next check
    // demands more text after it.
    QVERIFY2(failed->startsWith(QDir::toNativeSeparators(underAFile) + u" was not saved: "_s), qPrintable(*failed));
    QVERIFY(failed->size() > (QDir::toNativeSeparators(underAFile) + u" was not saved: "_s).size());   // with a reason
    QCOMPARE(contentOf(victim), QByteArray("victim"));
}

QTEST_APPLESS_MAIN(SaveAttachmentsTest)
#include "tst_saveattachments.moc"
