#pragma once
// Runs a helper program in a child process that cannot take the server
// with it: no shell (the arguments go to the program as they are), stdin
// empty unless it is the file handed on, stderr dropped, stdout captured up to a cap, its memory, CPU
// time, files and descriptors limited, and the whole process group killed
// and reaped when its time is up or its owner cancels it. Each child runs
// in the group of the one that owns it (a site's decode service, its
// warmer), which cancels its own children and nobody else's.
//
//   ChildRun run = children.Run({"/usr/bin/ffprobe", "-v", "error", "file:/a/b.mp4"}, limits);
//   if (run.result == ChildResult::Exited && run.exitCode == 0) ... run.output

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

struct ChildLimits {
  int timeoutMs = 5000;                             // wall clock, from the start
  std::size_t memoryBytes = std::size_t{1} << 30;   // address space
  int cpuSeconds = 10;                              // a second guard beside the clock
  std::size_t outputBytes = std::size_t{16} << 20;  // stdout beyond this kills the child
  bool writesFiles = false;                         // a helper only answers through its stdout
};

enum class ChildResult {
  Exited,      // ended by itself; see exitCode
  Killed,      // ended by a signal it did not get from us (a limit, a crash)
  TimedOut,    // still running at its deadline, or writing more than the cap: killed
  Cancelled,   // killed because its group was cancelled
  NotStarted,  // no such program, no process to be had, or its group cancelled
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

class CChildGroup {
 public:
  CChildGroup() = default;
  CChildGroup(const CChildGroup&) = delete;
  CChildGroup& operator=(const CChildGroup&) = delete;

  // argv[0] is the program's full path; it is not looked up on PATH. A
  // file the caller holds open may be handed on to the child, so the child
  // reads the very file the caller looked at, whatever the name points to
  // meanwhile. Returns once the child has ended and is reaped.
  ChildRun Run(const std::vector<std::string>& argv, const ChildLimits& limits, int inheritedFd = -1,
               ChildInput input = ChildInput::Descriptor3);

  // Kills the group's running children and refuses new ones until Resume:
  // an owner that stops must not wait for helpers that run for seconds.
  void Cancel();
  void Resume();

  // The group's children running now.
  std::size_t Running() const;

 private:
  mutable std::mutex m_mutex;
  // The running children, and whether Cancel killed them.
  std::unordered_map<pid_t, bool> m_cancelled;
  bool m_bRefusing = false;
};

}  // namespace velto
