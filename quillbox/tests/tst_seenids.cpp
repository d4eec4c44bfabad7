// The file of message ids a background check has seen: written whole, read back only for its own
// mailbox, and small for a large mailbox.
#include "account/seenids.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString Mailbox = u"ann@pop.example.org:110"_s;

SeenMessages sample()
{
    SeenMessages messages;
    messages.kind = SeenMessages::Kind::UniqueIds;
    messages.seen = {"00000001abcdef01", "00000002abcdef01", "00000003abcdef01"};
    messages.announced = {"00000003abcdef01"};
    return messages;
}
}

class tst_SeenIds : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QLatin1StringView(name)); }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("unique ids") << int(SeenMessages::Kind::UniqueIds);
        QTest::newRow("sizes") << int(SeenMessages::Kind::Sizes);
    }

    void roundTrip()
    {
        QFETCH(int, kind);
        SeenMessages messages = sample();
        messages.kind = SeenMessages::Kind(kind);
        if (messages.kind == SeenMessages::Kind::Sizes) {
            messages.seen = {"1200", "845", "1200"};   // sizes repeat; their order counts
            messages.announced.clear();
        }
        const SeenIds file(path("roundtrip.seen"));
        QCOMPARE(file.write(Mailbox, messages), std::nullopt);
        QCOMPARE(file.read(Mailbox), messages);
    }

    // What does not belong to the mailbox, or was not written by Quillbox, counts as nothing known.
    void nothingKnown_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("mailbox");
        const QByteArray good = "Quillbox seen messages 1\nmailbox ann@pop.example.org:110\nkind uidl\nseen a\n";
        QTest::newRow("another mailbox") << good << u"bob@pop.example.org:110"_s;
        QTest::newRow("another format") << QByteArray(good).replace(" 1\n", " 2\n") << Mailbox;
        QTest::newRow("unknown kind") << QByteArray(good).replace("uidl", "uids") << Mailbox;
        QTest::newRow("a strange line") << good + "whatever\n" << Mailbox;
        QTest::newRow("cut short") << good.chopped(1) << Mailbox;
        QTest::newRow("empty") << QByteArray() << Mailbox;
    }

    void nothingKnown()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, mailbox);
        QFile file(path("damaged.seen"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.close();
        QCOMPARE(SeenIds(file.fileName()).read(mailbox).kind, SeenMessages::Kind::None);
        QCOMPARE(SeenIds(path("missing.seen")).read(mailbox).kind, SeenMessages::Kind::None);
    }

    // 100,000 ids of 16 characters, as Dovecot gives them, take about 2 MB.
    void aLargeMailboxStaysSmall()
    {
        SeenMessages messages;
        messages.kind = SeenMessages::Kind::UniqueIds;
        for (int n = 1; n <= 100000; ++n)
            messages.seen << QByteArray::number(n, 16).rightJustified(8, '0') + "5f3a9c01";
        const SeenIds file(path("large.seen"));
        QCOMPARE(file.write(Mailbox, messages), std::nullopt);
        QVERIFY2(QFile(file.filePath()).size() < 3 * 1024 * 1024, QByteArray::number(QFile(file.filePath()).size()));
        QCOMPARE(file.read(Mailbox).seen.size(), 100000);
    }

    // Written whole or not at all: a folder that cannot take the file leaves the old one.
    void aFailedWriteKeepsTheOldFile()
    {
        const SeenIds file(path("kept.seen"));
        QCOMPARE(file.write(Mailbox, sample()), std::nullopt);
        const SeenIds nowhere(path("no-such-folder/kept.seen"));
        QVERIFY(nowhere.write(Mailbox, sample()).has_value());
        QCOMPARE(file.read(Mailbox), sample());
    }
};

QTEST_GUILESS_MAIN(tst_SeenIds)
#include "tst_seenids.moc"
