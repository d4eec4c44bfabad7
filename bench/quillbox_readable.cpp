// How long the readable view takes, and how much memory, for HTML mail meant to freeze it: HTML
// nested 20,000 levels deep, the same amount of HTML nested one level deep, a 40 MB HTML mail, one
// as large as the body Quillbox keeps, one made of nothing but links; and, as large, plain text in
// lines of one letter and a message with a picture attached. Each case runs in a process of its own, so that
// its peak is its own: `quillbox_readable --case NAME` prints one JSON line; without --case the
// program runs every case in a child process and prints a table.
#include "message/readableview.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct Case {
    const char *name;
    const char *description;
};

constexpr Case cases[] = {
    {"deep", "20,000 quotations, one in the other"},
    {"shallow", "as many bytes of quotations, one after the other"},
    {"deep-tables", "20,000 tables, one in the other, a word in each"},
    {"shallow-tables", "as many bytes of tables, one after the other"},
    {"huge", "40 MB of ordinary HTML"},
    {"links", "40 MB of links whose text shows another host"},
    {"bound", "256 MB of ordinary HTML, the largest body kept"},
    {"lines", "256 MB of plain text in lines of one letter"},
    {"attachment", "256 MB: a line of text and a picture in base64"},
};

constexpr int deepLevels = 20'000;
constexpr qsizetype hugeBytes = 40'000'000;
constexpr qsizetype boundBytes = 256 * 1024 * 1024;

const QByteArray htmlHeader = "From: Shop <offers@shop.example>\r\nSubject: Offers\r\nMIME-Version: 1.0\r\n"
                              "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";

// `open` nested `levels` deep, then as many `close`.
QByteArray nestedMessage(const QByteArray &open, const QByteArray &close, int levels)
{
    QByteArray message = htmlHeader;
    message.reserve(htmlHeader.size() + levels * (open.size() + close.size()) + 16);
    for (int level = 0; level < levels; ++level)
        message += open;
    message += "deep";
    for (int level = 0; level < levels; ++level)
        message += close;
    return message;
}

// As many bytes as `size`, each element closed before the next one opens.
QByteArray shallowMessage(const QByteArray &element, qsizetype size)
{
    QByteArray message = htmlHeader;
    message.reserve(size);
    while (message.size() + element.size() <= size)
        message += element;
    return message;
}

QByteArray deepMessage()
{
    return nestedMessage("<blockquote>", "</blockquote>", deepLevels);
}

QByteArray deepTablesMessage()
{
    return nestedMessage("<table><tr><td>word", "</td></tr></table>", deepLevels);
}

// Paragraphs with emphasis, links and a table row now and then, as newsletters have them.
QByteArray ordinaryMessage(qsizetype size)
{
    QByteArray message = htmlHeader;
    message.reserve(size + 512);
    message += "<html><head><style>p { color: #333 }</style></head><body>\r\n";
    for (int n = 0; message.size() < size; ++n) {
        const QByteArray number = QByteArray::number(n);
        message += "<p>Paragraph " + number + " with <b>bold</b>, <i>slanted</i> and "
                   "<a href=\"https://deals.example/offer/" + number + "\">a link</a> in it.</p>\r\n";
        if (n % 10 == 0)
            message += "<table><tr><td>cell " + number + "</td><td>&euro; 10</td></tr></table>\r\n";
    }
    message += "</body></html>\r\n";
    return message;
}

// Links to a page elsewhere whose text shows a bank's address, each with a warning in the view.
QByteArray linksMessage(qsizetype size)
{
    return shallowMessage("<p><a href=\"https://evil.example/login?session=0123456789\">www.bank.example</a></p>\r\n",
                          size);
}

// Reading a message costs GMime a little for every line, however short.
QByteArray linesMessage(qsizetype size)
{
    const QByteArray header = "From: a@example.org\r\nSubject: Lines\r\n\r\n";
    return header + QByteArray("x\r\n").repeated((size - header.size()) / 3);
}

// The attachment is decoded whole, to show its size.
QByteArray attachmentMessage(qsizetype size)
{
    QByteArray message = "From: a@example.org\r\nSubject: Picture\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                         "--b\r\nContent-Type: text/plain\r\n\r\nThe picture.\r\n"
                         "--b\r\nContent-Type: image/png; name=big.png\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray line = QByteArray(57, '\x5a').toBase64() + "\r\n";
    message += line.repeated((size - message.size() - 8) / line.size());
    return message + "--b--\r\n";
}

QByteArray messageFor(const QString &name)
{
    if (name == u"deep")
        return deepMessage();
    if (name == u"shallow")
        return shallowMessage("<blockquote>deep</blockquote>", deepMessage().size());
    if (name == u"deep-tables")
        return deepTablesMessage();
    if (name == u"shallow-tables")
        return shallowMessage("<table><tr><td>word</td></tr></table>", deepTablesMessage().size());
    if (name == u"huge")
        return ordinaryMessage(hugeBytes);
    if (name == u"links")
        return linksMessage(hugeBytes);
    if (name == u"bound")
        return ordinaryMessage(boundBytes);
    if (name == u"lines")
        return linesMessage(boundBytes);
    if (name == u"attachment")
        return attachmentMessage(boundBytes);
    return {};
}

// A field of /proc/self/status in kB: VmHWM is the peak resident memory, VmRSS the present one.
// Writing "5" to /proc/self/clear_refs sets the peak back to the present (Linux 4.0 and later).
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int runCase(const QString &name)
{
    const QByteArray message = messageFor(name);
    if (message.isEmpty()) {
        std::fprintf(stderr, "quillbox_readable: no case \"%s\"\n", qPrintable(name));
        return 2;
    }
    readableView("Subject: warm-up\r\nContent-Type: text/html\r\n\r\n<p>x</p>");   // Qt's first use
    // The peak so far (building the message) is set back to what the process holds now.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const qint64 startKb = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const QString view = readableView(message);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const auto described = std::find_if(std::begin(cases), std::end(cases),
                                        [&name](const Case &c) { return name == QLatin1StringView(c.name); });
    const QJsonObject result{{QStringLiteral("case"), name},
                             {QStringLiteral("what"), QString::fromUtf8(described->description)},
                             {QStringLiteral("view_s"), seconds},
                             {QStringLiteral("message_bytes"), double(message.size())},
                             {QStringLiteral("shown_chars"), double(view.size())},
                             {QStringLiteral("start_kb"), double(startKb)},
                             {QStringLiteral("peak_reset"), peakReset},
                             {QStringLiteral("peak_kb"), double(statusKb("VmHWM"))}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

int runEveryCase(const QString &program)
{
    std::printf("%-48s %9s %10s %10s %10s %9s\n", "case", "seconds", "message", "peak", "growth", "growth/");
    std::printf("%-48s %9s %10s %10s %10s %9s\n", "", "", "MB", "MB", "MB", "message");
    for (const Case &c : cases) {
        QProcess child;
        child.start(program, {QStringLiteral("--case"), QString::fromLatin1(c.name)});
        if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "quillbox_readable: case %s failed\n%s", c.name, child.readAllStandardError().constData());
            return 1;
        }
        const QJsonObject r = QJsonDocument::fromJson(child.readAllStandardOutput().trimmed()).object();
        const double mb = 1e6;
        const double message = r[u"message_bytes"].toDouble();
        const double growth = (r[u"peak_kb"].toDouble() - r[u"start_kb"].toDouble()) * 1024;
        std::printf("%-48s %9.3f %10.2f %10.1f %10.1f %8.2fx\n", c.description, r[u"view_s"].toDouble(),
                    message / mb, r[u"peak_kb"].toDouble() * 1024 / mb, growth / mb, growth / message);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption caseOption(QStringLiteral("case"),
                                        QStringLiteral("Run one case (deep, shallow, deep-tables, shallow-tables, huge, links, bound, lines, attachment) and print JSON."),
                                        QStringLiteral("name"));
    parser.addOption(caseOption);
    parser.process(app);
    return parser.isSet(caseOption) ? runCase(parser.value(caseOption))
                                    : runEveryCase(QCoreApplication::applicationFilePath());
}
