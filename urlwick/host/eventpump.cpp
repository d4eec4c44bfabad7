/*
 * Makes one pass over Qt's pending events and does not wait for more.
 */
#include "eventpump.h"

#include <QCoreApplication>

namespace EventPump {

void run()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace EventPump
