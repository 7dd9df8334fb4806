#pragma once
// An absolute time timeoutMs from now on the given clock, for the waits of
// pthreads and semaphores, which take deadlines rather than durations.

#include <time.h>

namespace velto {

timespec ClockDeadline(clockid_t clock, int timeoutMs);

}  // namespace velto
