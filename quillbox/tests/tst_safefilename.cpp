// File names from a mail's sender made safe to create: no path, no hidden or reserved names,
// nothing invisible, a length the file systems take.
#include "message/safefilename.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class SafeFileNameTest : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void numbered_data();
    void numbered();
    void messageNames_data();
    void messageNames();
};

void SafeFileNameTest::names_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("safe");

    QTest::newRow("plain") << u"report.pdf"_s << u"report.pdf"_s;
    QTest::newRow("other scripts and inner blanks stay") << u"Отчёт за 2024 年.pdf"_s << u"Отчёт за 2024 年.pdf"_s;
    // Only the last path component is kept, split at both slash and backslash, and its leading
    // dots are then stripped, so "../../.bashrc" ends as "bashrc".
    QTest::newRow("up and out") << u"../../.bashrc"_s << u"bashrc"_s;
    QTest::newRow("absolute path") << u"/etc/passwd"_s << u"passwd"_s;
    QTest::newRow("Windows path") << u"..\\..\\Windows\\System32\\evil.dll"_s << u"evil.dll"_s;
    // The drive goes with everything before the last backslash; with no backslash, as in the next
    // row, the colon stays in the name and becomes an underscore.
    QTest::newRow("Windows drive") << u"C:\\Users\\a.txt"_s << u"a.txt"_s;
    QTest::newRow("drive-relative name") << u"C:evil.txt"_s << u"C_evil.txt"_s;
    QTest::newRow("characters Windows keeps out") << u"a<b>c:d\"e|f?g*h.txt"_s << u"a_b_c_d_e_f_g_h.txt"_s;
    // Control characters, DEL, U+0085 and NUL included, are removed rather than replaced.
    QTest::newRow("control characters") << u"a\tb\nc\x01" "d\x7f" "e\u0085f\0g.txt"_s << u"abcdefg.txt"_s;
    QTest::newRow("right-to-left override") << u"invoice\u202Efdp.exe"_s << u"invoicefdp.exe"_s;
    QTest::newRow("isolates and embeddings") << u"a\u2066b\u2067c\u2068d\u2069e\u202Af\u202Bg\u202Ch\u202Di.txt"_s
                                             << u"abcdefghi.txt"_s;
    // A lone high surrogate is dropped, while the complete pair in the next row is kept as one
    // character.
    QTest::newRow("half a surrogate pair") << QString(u"a\xD800" "b.txt"_s) << u"ab.txt"_s;
    QTest::newRow("a whole pair stays") << u"😀.txt"_s << u"😀.txt"_s;
    QTest::newRow("leading dots would hide it") << u".hidden"_s << u"hidden"_s;
    QTest::newRow("trailing dots and blanks") << u"  name.exe. . "_s << u"name.exe"_s;

    // A device name gets a leading underscore; it is matched in any case on the part before the
    // first dot, trailing blanks ignored, so "Aux.tar.gz" and "prn .txt" both count.
    QTest::newRow("device CON") << u"CON"_s << u"_CON"_s;
    QTest::newRow("device in lower case, with extension") << u"nul.txt"_s << u"_nul.txt"_s;
    QTest::newRow("device with two extensions") << u"Aux.tar.gz"_s << u"_Aux.tar.gz"_s;
    QTest::newRow("device with a blank before the dot") << u"prn .txt"_s << u"_prn .txt"_s;
    QTest::newRow("COM1") << u"COM1.pdf"_s << u"_COM1.pdf"_s;
    QTest::newRow("COM0") << u"com0"_s << u"_com0"_s;
    QTest::newRow("LPT9") << u"LPT9"_s << u"_LPT9"_s;
    QTest::newRow("LPT with a superscript") << u"LPT\u00B2.txt"_s << u"_LPT\u00B2.txt"_s;
    QTest::newRow("CONOUT$") << u"conout$"_s << u"_conout$"_s;
    QTest::newRow("device name behind a path") << u"dir/CON.txt"_s << u"_CON.txt"_s;
    // Only an exact device name matches: a two-digit number, a longer word, or a device word after
    // other text is left alone.
    QTest::newRow("longer than a device") << u"COM10.txt"_s << u"COM10.txt"_s;
    QTest::newRow("starts like a device") << u"CONSOLE.log"_s << u"CONSOLE.log"_s;
    QTest::newRow("a device name inside") << u"my CON.txt"_s << u"my CON.txt"_s;

    QTest::newRow("255 bytes stay") << QString(251, u'a') + u".pdf"_s << QString(251, u'a') + u".pdf"_s;
    QTest::newRow("long ASCII cut before the extension") << QString(300, u'a') + u".pdf"_s
                                                         << QString(251, u'a') + u".pdf"_s;
    // Cuts fall on whole characters: each é takes two bytes, so 125 plus ".pdf" make 254 bytes and
    // a 126th would make 256; each emoji takes four, so 62 fit in 252.
    QTest::newRow("long two-byte letters cut whole") << QString(200, u'é') + u".pdf"_s
                                                     << QString(125, u'é') + u".pdf"_s;
    QTest::newRow("long emoji cut whole") << u"😀"_s.repeated(100) + u".txt"_s << u"😀"_s.repeated(62) + u".txt"_s;
    // When the extension alone cannot fit it is not kept apart, and the name is cut from the end:
    // "a." plus 253 b is 255 bytes.
    QTest::newRow("an extension too long to keep") << u"a."_s + QString(300, u'b') << u"a."_s + QString(253, u'b');
    // The stem is cut to 251 bytes, 250 letters and one blank, and that trailing blank is then
    // trimmed, leaving 250 letters before ".pdf".
    QTest::newRow("a cut that ends in blanks") << QString(250, u'a') + u"     b.pdf"_s
                                               << QString(250, u'a') + u".pdf"_s;

    QTest::newRow("empty") << QString() << u"fallback.bin"_s;
    QTest::newRow("dot") << u"."_s << u"fallback.bin"_s;
    QTest::newRow("dot dot") << u".."_s << u"fallback.bin"_s;
    QTest::newRow("dots") << u"..."_s << u"fallback.bin"_s;
    QTest::newRow("blanks") << u"   "_s << u"fallback.bin"_s;
    // A path ending in a slash has an empty last component, so the fallback is used.
    QTest::newRow("a folder's path") << u"a/b/"_s << u"fallback.bin"_s;
    QTest::newRow("only invisible characters") << u"\u202E\u0007"_s << u"fallback.bin"_s;
}

void SafeFileNameTest::names()
{
    QFETCH(QString, wanted);
    QFETCH(QString, safe);
    const QString made = safeFileName(wanted, u"fallback.bin"_s);
    QCOMPARE(made, safe);
    QVERIFY(made.toUtf8().size() <= 255);
    QCOMPARE(safeFileName(made, u"other"_s), made);   // a safe name stays as it is
}

void SafeFileNameTest::numbered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("numbered");

    QTest::newRow("before the extension") << u"a.pdf"_s << 2 << u"a (2).pdf"_s;
    QTest::newRow("without an extension") << u"README"_s << 3 << u"README (3)"_s;
    QTest::newRow("the last extension") << u"archive.tar.gz"_s << 12 << u"archive.tar (12).gz"_s;
    // 251 letters plus ".pdf" already fill 255 bytes, so four letters go to make room for the
    // four-byte " (2)".
    QTest::newRow("a long name is cut to make room")
        << QString(251, u'a') + u".pdf"_s << 2 << QString(247, u'a') + u" (2).pdf"_s;
}

void SafeFileNameTest::numbered()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QTEST(numberedFileName(name, number), "numbered");
}

// The name offered for saving a message, from its subject.
void SafeFileNameTest::messageNames_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("name");

    // ".eml" is always appended, even after an extension the subject already has, and a subject
    // that leaves nothing gives "message.eml".
    QTest::newRow("a subject") << u"Lunch on Friday"_s << u"Lunch on Friday.eml"_s;
    QTest::newRow("no subject") << QString() << u"message.eml"_s;
    QTest::newRow("blanks around it") << u"  Hello  "_s << u"Hello.eml"_s;
    QTest::newRow("only blanks") << u"   "_s << u"message.eml"_s;
    QTest::newRow("only dots and blanks") << u" . . "_s << u"message.eml"_s;
    QTest::newRow("only invisible characters") << u"\u202E\t"_s << u"message.eml"_s;
    // Unlike safeFileName, slashes and backslashes here become underscores instead of cutting a
    // path, so no part of the subject is lost.
    QTest::newRow("slashes are no path") << u"Invoice 03/2024 \\ paid"_s << u"Invoice 03_2024 _ paid.eml"_s;
    QTest::newRow("characters Windows keeps out") << u"Re: \"why?\""_s << u"Re_ _why__.eml"_s;
    QTest::newRow("leading dots would hide it") << u"...and more"_s << u"and more.eml"_s;
    QTest::newRow("a name for a device") << u"con"_s << u"_con.eml"_s;
    QTest::newRow("a subject like a file name") << u"report.pdf"_s << u"report.pdf.eml"_s;
    // 300 letters are cut to 251 so that ".eml" still fits within 255 bytes.
    QTest::newRow("a long subject is cut before the extension") << QString(300, u'a') << QString(251, u'a') + u".eml"_s;
}

void SafeFileNameTest::messageNames()
{
    QFETCH(QString, subject);
    QTEST(messageFileName(subject), "name");
}

QTEST_APPLESS_MAIN(SafeFileNameTest)
#include "tst_safefilename.moc"
