#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Calls `act` once, on the first turn of the event loop at which `ready` holds: while a step waits
// for the server, the test acts from inside that wait.
class WhenReady : public QObject
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act)
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this, ready = std::move(ready), act = std::move(act)] {
            if (!ready())
                return;
            timer.stop();
            act();
        });
        timer.start();
    }
    bool done() const { return !timer.isActive(); }

private:
    QTimer timer;
};
