/*
 * Routes SIGINT, SIGTERM and SIGHUP into the Qt event loop through a local socket pair. The
 * handler writes the signal number as one byte into one end. A QSocketNotifier on the other end
 * wakes readSignal, which reads that byte and emits received. The destructor restores default
 * handling before it closes both ends.
 */
#include "stopsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};
constexpr int stopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

void writeSignal(int signalNumber)
{
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &number, 1);
}
}

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : stopSignalNumbers)
        sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (int number : stopSignalNumbers)
        std::signal(number, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
}

void StopSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(signalPipe[0], &number, 1) == 1)
        emit received(number);
}
