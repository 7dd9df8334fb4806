#pragma once
// Runs a helper program in a child process that cannot take the server
// with it: no shell (the arguments go to the program as they are), stdin
// empty unless it is the file handed on, stderr dropped, stdout captured up to a cap, its memory, CPU
// time, files and descriptors limited, and the whole process group killed
// and reaped when its time is up or the program shuts down.
//
//   ChildRun run = RunChild({"/usr/bin/ffprobe", "-v", "error", "file:/a/b.mp4"}, limits);
//   if (run.result == ChildResult::Exited && run.exitCode == 0) ... run.output

#include <cstddef>
#include <string>
#include <vector>

namespace velto {

struct ChildLimits {
  int timeoutMs = 5000;                              // wall clock, from the start
  std::size_t memoryBytes = std::size_t{1} << 30;    // address space
  int cpuSeconds = 10;                               // a second guard beside the clock
  std::size_t outputBytes = std::size_t{16} << 20;   // stdout beyond this kills the child
  bool writesFiles = false;                          // a helper only answers through its stdout
};

enum class ChildResult {
  Exited,      // ended by itself; see exitCode
  Killed,      // ended by a signal it did not get from us (a limit, a crash)
  TimedOut,    // still running at its deadline, or writing more than the cap: killed
  Cancelled,   // killed because the program shuts down
  NotStarted,  // no such program, no process to be had, or shutting down
};

struct ChildRun {
  ChildResult result = ChildResult::NotStarted;
  int exitCode = -1;
  std::string output;  // what it wrote to stdout before it ended or was killed, up to the cap
};

// Where the child finds the file handed on to it.
enum class ChildInput {
  Descriptor3,  // read as /dev/fd/3; its stdin is empty
  Stdin,        // its descriptor 0
};

// argv[0] is the program's full path; it is not looked up on PATH. A file
// the caller holds open may be handed on to the child, so the child reads
// the very file the caller looked at, whatever the name points to
// meanwhile.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildLimits& limits, int inheritedFd = -1,
                  ChildInput input = ChildInput::Descriptor3);

// Kills every running child and refuses new ones, until ResumeChildren:
// a server that stops must not wait for helpers that run for seconds.
void CancelChildren();
void ResumeChildren();

// Children running now, for tests.
std::size_t RunningChildren();

}  // namespace velto
