#pragma once
// What the kernel counts for this test process (its threads, its resident
// memory and the CPU time it has used) and for a server it runs, for tests
// that bound them.

#include <cstddef>

namespace velto::test {

// Threads of this process, as /proc/self/task lists them.
std::size_t ThreadCount();
// Resident memory in bytes (/proc/self/statm); -1 when unknown.
long long ResidentBytes();
// User and system CPU time of every thread so far, in milliseconds.
double ProcessCpuMs();
// Anonymous resident memory (heap, stacks) of another process in bytes,
// RssAnon of /proc/PID/status; -1 when unknown.
long long AnonymousBytesOf(int pid);

}  // namespace velto::test
