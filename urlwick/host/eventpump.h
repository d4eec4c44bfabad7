#pragma once

// The event pump: processes every event that is pending now (input, repaints, finished
// downloads) and returns without waiting for more. Handlers may run inside it, so callers must
// expect their own state to have changed when it returns.
namespace EventPump {
void run();
}
