// How long Quillbox takes over input meant to freeze it: bodies of nothing but line breaks and
// reply fields of millions of digits. Prints the wall and processor milliseconds of each case.
#include "platform/textview.h"
#include "text/numbers.h"
#include "text/replyfields.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <ctime>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void measure(const char *what, const std::function<void()> &work)
{
    QElapsedTimer wall;
    const double processorStart = processorMilliseconds();
    wall.start();
    work();
    std::printf("%-52s %8lld ms wall %8.0f ms processor\n", what, qint64(wall.elapsed()),
                processorMilliseconds() - processorStart);
}

// Shows the body the way the window does, paints it, and paints it again scrolled to the middle.
void showBody(const QString &body)
{
    TextView view;
    view.resize(600, 400);
    view.setPlainText(body);
    view.grab();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.grab();
}

QString repeated(QStringView piece, qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() + piece.size() <= size)
        text += piece;
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr qsizetype bodySize = 20'000'000;
    const QString loneCrs(bodySize, u'\r');
    const QString lineFeeds(bodySize, u'\n');
    const QString crLfs = repeated(u"\r\n", bodySize);
    const QString oneLine(bodySize, u'x');
    const QString ordinary = repeated(u"An ordinary line of a message body, as mail has it.\r\n", bodySize);
    measure("body view: 20 M lone CRs", [&] { showBody(loneCrs); });
    measure("body view: 20 M LFs", [&] { showBody(lineFeeds); });
    measure("body view: 10 M CR LFs", [&] { showBody(crLfs); });
    measure("body view: one line of 20 M characters", [&] { showBody(oneLine); });
    measure("body view: 20 M characters of ordinary lines", [&] { showBody(ordinary); });

    const QString digits(16'000'000, u'7');
    const QByteArray sizeLine = "+OK " + digits.toLatin1() + " octets";
    const QString zerosThenOne = u"0."_s + QString(16'000'000, u'0') + u"1e16000001"_s;
    measure("number: 16 M digits", [&] { leadingNumber(digits); });
    measure("number: 16 M zeros after the point, then 1", [&] { leadingNumber(zerosThenOne); });
    measure("status line size of 16 M digits", [&] { statusLineSize(sizeLine); });
    return 0;
}
