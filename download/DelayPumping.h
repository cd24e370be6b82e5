// A wait that keeps the thread's windows alive.
//
// The wait is measured by a one-shot waitable timer; meanwhile
// MsgWaitForMultipleObjects wakes for every kind of input (keys, mouse, posted
// and sent messages, timers, paint, hot keys) and the messages are dispatched
// as the message loop would (win/MessagePump.h; a quit message stays for the
// message loop). No processor time is used while nothing happens.
#pragma once

#include <cstdint>

// Waits interval × the unit's length (unit 0 or absent: milliseconds; 1
// seconds; 2 minutes; 3 hours; any other value: that many milliseconds) while
// dispatching this thread's messages. Returns true. When no timer can be had
// it still returns after about that time.
bool DelayPumping(std::int32_t interval, std::int64_t unit = 0);

namespace download {

// The wait without a timer: MsgWaitForMultipleObjects with the time left as
// its time-out. DelayPumping falls back on it only when no waitable timer
// can be had, which a test cannot bring about: declared here so that tests
// run this path directly.
void DelayPumpingWithoutTimer(std::int32_t interval, std::int64_t unit);

}  // namespace download
