/*
 * Checks the Urlwick control's two saved properties, Enabled and BorderStyle, through the life
 * cycle a host drives. initNew or load sets them, a property let changes them and raises
 * propertyChangeNoticed, and save writes them into a PropertyBag. The tests also check how load
 * converts stored variants and that it returns a HostError for values it cannot convert. They
 * check that the meta-object's class info carries each member's description. Each test builds its
 * own control, so no state passes between tests.
 */
#include "control/urlwick.h"

#include <QMetaClassInfo>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUrlwickProperties : public QObject
{
    Q_OBJECT
private slots:
    void newInstanceAndEmptyBagReadDefaults_data();
    void newInstanceAndEmptyBagReadDefaults();
    void defaultsAreLeftOutOfTheBag();
    void letStoresAndNotices_data();
    void letStoresAndNotices();
    void loadConverts_data();
    void loadConverts();
    void loadFailsForUnconvertibleValues_data();
    void loadFailsForUnconvertibleValues();
    void memberDescriptions_data();
    void memberDescriptions();
};

void TestUrlwickProperties::newInstanceAndEmptyBagReadDefaults_data()
{
    QTest::addColumn<bool>("fromBag");
    QTest::newRow("new instance") << false;
    QTest::newRow("bag without the keys") << true;
}

void TestUrlwickProperties::newInstanceAndEmptyBagReadDefaults()
{
    QFETCH(bool, fromBag);
    Urlwick control;
    // Non-default values go in first, so the test shows that initNew or load resets them rather
    // than reading untouched construction values.
    control.setEnabled(true);
    control.setBorderStyle(7);
    // load returns an optional HostError and an empty result means success, so an empty bag must
    // load cleanly and still put both properties back to their defaults.
    if (fromBag)
        QVERIFY(!control.load(PropertyBag()));
    else
        control.initNew();
    QCOMPARE(control.Enabled(), false);
    QCOMPARE(control.BorderStyle(), qint16(0));
    // Right after a reset the saved state counts as current, with nothing waiting to be saved.
    QVERIFY(!control.savedPropertiesOutOfDate());
}

void TestUrlwickProperties::defaultsAreLeftOutOfTheBag()
{
    Urlwick control;
    control.initNew();
    PropertyBag bag;
    // save writes a key only for a value that differs from its default, so false and 0 leave the
    // bag empty.
    control.save(bag);
    QVERIFY(!bag.contains(u"Enabled"_s));
    QVERIFY(!bag.contains(u"BorderStyle"_s));
}

void TestUrlwickProperties::letStoresAndNotices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("Enabled True") << u"Enabled"_s << QVariant(true);
    QTest::newRow("BorderStyle 1") << u"BorderStyle"_s << QVariant(1);
    // These are the bounds of qint16, the type BorderStyle returns; one step past either bound
    // fails in loadFailsForUnconvertibleValues.
    QTest::newRow("BorderStyle -32768") << u"BorderStyle"_s << QVariant(-32768);
    QTest::newRow("BorderStyle 32767") << u"BorderStyle"_s << QVariant(32767);
}

// A let stores the value and sends the change notice; a save then writes it, and a new
// instance created from that bag reads it back.
void TestUrlwickProperties::letStoresAndNotices()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    Urlwick control;
    control.initNew();
    QSignalSpy notices(&control, &UserControl::propertyChangeNoticed);
    // The let goes by name through the Qt property system, the way a host reaches the setter, and
    // setProperty returns false when no writable property has that name.
    QVERIFY(control.setProperty(name.toLatin1().constData(), value));
    QCOMPARE(notices.count(), 1);
    // The notice's first argument names the property that changed.
    QCOMPARE(notices.first().first().toString(), name);
    QVERIFY(control.savedPropertiesOutOfDate());
    QCOMPARE(control.property(name.toLatin1().constData()), value);

    PropertyBag bag;
    control.save(bag);
    // A save clears the out-of-date flag that the let raised.
    QVERIFY(!control.savedPropertiesOutOfDate());
    // The bag hands back the same variant that was let, so the comparison is against the row's
    // value itself.
    QCOMPARE(bag.ReadProperty(name, 0), value);

    Urlwick loaded;
    QSignalSpy loadNotices(&loaded, &UserControl::propertyChangeNoticed);
    QVERIFY(!loaded.load(bag));
    QCOMPARE(loaded.property(name.toLatin1().constData()), value);
    // Properties set by load raise no change notice.
    QCOMPARE(loadNotices.count(), 0);
}

void TestUrlwickProperties::loadConverts_data()
{
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<QVariant>("borderStyle");
    QTest::addColumn<bool>("expectedEnabled");
    QTest::addColumn<qint16>("expectedBorderStyle");

    // Enabled takes any nonzero number as true, so -1 and 5 both read true. BorderStyle rounds
    // halves to even, so 2.5 reads 2, not 3.
    QTest::newRow("-1 and 0") << QVariant(-1) << QVariant(0) << true << qint16(0);
    QTest::newRow("any nonzero is True") << QVariant(5) << QVariant(-2) << true << qint16(-2);
    QTest::newRow("zero is False") << QVariant(0) << QVariant(3) << false << qint16(3);
    QTest::newRow("texts") << QVariant(u"True"_s) << QVariant(u"12"_s) << true << qint16(12);
    QTest::newRow("halves round to even") << QVariant(false) << QVariant(2.5) << false << qint16(2);
}

void TestUrlwickProperties::loadConverts()
{
    QFETCH(QVariant, enabled);
    QFETCH(QVariant, borderStyle);
    QFETCH(bool, expectedEnabled);
    QFETCH(qint16, expectedBorderStyle);

    PropertyBag bag;
    bag.WriteProperty(u"Enabled"_s, enabled, QVariant());
    bag.WriteProperty(u"BorderStyle"_s, borderStyle, QVariant());
    Urlwick control;
    QVERIFY(!control.load(bag));
    QCOMPARE(control.Enabled(), expectedEnabled);
    QCOMPARE(control.BorderStyle(), expectedBorderStyle);
}

void TestUrlwickProperties::loadFailsForUnconvertibleValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<ErrorNumber>("number");

    // 32768 is one above the qint16 maximum of 32767 and gives Overflow, while text that is not a
    // number gives TypeMismatch.
    QTest::newRow("BorderStyle 32768") << u"BorderStyle"_s << QVariant(32768) << ErrorNumber::Overflow;
    QTest::newRow("BorderStyle -32769") << u"BorderStyle"_s << QVariant(-32769) << ErrorNumber::Overflow;
    QTest::newRow("BorderStyle text") << u"BorderStyle"_s << QVariant(u"thin"_s)
                                      << ErrorNumber::TypeMismatch;
    QTest::newRow("Enabled text") << u"Enabled"_s << QVariant(u"maybe"_s) << ErrorNumber::TypeMismatch;
}

void TestUrlwickProperties::loadFailsForUnconvertibleValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(ErrorNumber, number);

    PropertyBag bag;
    bag.WriteProperty(key, stored, QVariant());
    Urlwick control;
    const std::optional<HostError> failure = control.load(bag);
    QVERIFY(failure);
    QCOMPARE(failure->number, number);
    // The description must quote the stored value, for example "32768", so the host's message
    // shows what was in the bag.
    QVERIFY(failure->description.contains(stored.toString()));
}

void TestUrlwickProperties::memberDescriptions_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("description");

    QTest::newRow("Enabled")
            << QByteArray("Enabled")
            << QByteArray("Returns/sets a value that determines whether an object can respond to user-generated events.");
    QTest::newRow("BorderStyle") << QByteArray("BorderStyle")
                                 << QByteArray("Returns/sets the border style for an object.");
    QTest::newRow("FetchURL")
            << QByteArray("FetchURL")
            << QByteArray("Requests a URL.  Requires a URL and a string handle to \"tag\" the URL.");
    QTest::newRow("CancelURL") << QByteArray("CancelURL") << QByteArray("Cancels fetch of URL.");
}

void TestUrlwickProperties::memberDescriptions()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, description);
    const QMetaObject &meta = Urlwick::staticMetaObject;
    // Class info entries are keyed by member name, and indexOfClassInfo gives -1 when there is
    // none.
    const int index = meta.indexOfClassInfo(member.constData());
    QVERIFY(index >= 0);
    QCOMPARE(QByteArray(meta.classInfo(index).value()), description);
}

QTEST_GUILESS_MAIN(TestUrlwickProperties)
#include "tst_urlwickproperties.moc"
