// Helper programs in child processes: arguments reach them as they are,
// nothing is read from the terminal, and a child that runs too long, eats
// memory or writes without end is killed and reaped, with whatever it
// started itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace velto {
namespace {

ChildLimits Within(int timeoutMs) {
  ChildLimits limits;
  limits.timeoutMs = timeoutMs;
  return limits;
}

class ChildProcessTest : public ::testing::Test {
 protected:
  // No child of this process is left, neither running nor unreaped.
  void ExpectNoChildren() {
    EXPECT_EQ(children.Running(), 0u);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }

  CChildGroup children;
};

TEST_F(ChildProcessTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  const ChildRun run =
      children.Run({"/usr/bin/printf", "[%s]", "-n", "$(touch /tmp/x)", "a b;c", "--", "*"}, Within(10000));
  ASSERT_EQ(run.result, ChildResult::Exited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "[-n][$(touch /tmp/x)][a b;c][--][*]");
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, ReadsNothingFromTheTerminalAndTellsItsExitCode) {
  ChildRun run = children.Run({"/bin/cat"}, Within(10000));  // stdin is empty, not ours
  EXPECT_EQ(run.result, ChildResult::Exited);
  EXPECT_EQ(run.output, "");
  run = children.Run({"/bin/sh", "-c", "exit 3"}, Within(10000));
  EXPECT_EQ(run.result, ChildResult::Exited);
  EXPECT_EQ(run.exitCode, 3);
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, ProgramsAreNeverLookedUpOnThePath) {
  for (const char* program : {"printf", "", "./printf", "/no/such/program"}) {
    const ChildRun run = children.Run({program, "x"}, Within(10000));
    EXPECT_TRUE(run.result == ChildResult::NotStarted || (run.result == ChildResult::Exited && run.exitCode == 127))
        << program;
  }
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, ChildThatRunsTooLongIsKilledWithWhatItStarted) {
  const auto start = std::chrono::steady_clock::now();
  // The shell tells the id of a second sleeper of its group before both wait.
  const ChildRun run = children.Run({"/bin/sh", "-c", "sleep 30 & echo $!; sleep 30"}, Within(300));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.result, ChildResult::TimedOut);
  EXPECT_LT(seconds, 10.0) << "a generous bound: only a stall fails it";
  const pid_t grandchild = static_cast<pid_t>(std::stol("0" + run.output));
  ASSERT_GT(grandchild, 0) << run.output;
  // Reaped by init once killed; gone within moments.
  EXPECT_TRUE(test::WaitUntil([&] { return ::kill(grandchild, 0) != 0; }))
      << "the grandchild " << grandchild << " outlived its group";
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, MemoryAndOutputAreLimited) {
  ChildLimits limits = Within(20000);
  limits.memoryBytes = std::size_t{256} << 20;
  ChildRun run = children.Run({"/usr/bin/python3", "-c", "x = bytearray(1 << 30)"}, limits);
  EXPECT_FALSE(run.result == ChildResult::Exited && run.exitCode == 0) << "a gigabyte within 256 MiB";

  limits.outputBytes = std::size_t{1} << 20;
  run = children.Run({"/usr/bin/yes"}, limits);
  EXPECT_EQ(run.result, ChildResult::TimedOut);
  EXPECT_LE(run.output.size(), limits.outputBytes);

  // Nor may it write files.
  test::TempDir dir;
  run = children.Run({"/bin/sh", "-c", "echo x > \"$0\"", dir.Path("written")}, limits);
  EXPECT_TRUE(dir.ReadFile("written").empty());
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, HandsOnAnOpenFileAsDescriptorThree) {
  test::TempDir dir;
  const std::string path = dir.WriteFile("-n.txt", "the content");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // Renamed away meanwhile: the child still reads what was opened.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  const ChildRun run = children.Run({"/bin/cat", "/dev/fd/3"}, Within(10000), fd);
  ::close(fd);
  EXPECT_EQ(run.result, ChildResult::Exited);
  EXPECT_EQ(run.output, "the content");
  // Without one, nothing of this process's open files reaches it.
  EXPECT_NE(children.Run({"/bin/cat", "/dev/fd/3"}, Within(10000)).exitCode, 0);
  ExpectNoChildren();
}

// On its stdin instead, as the raw helper reads it, and nowhere else:
// descriptor 3 is closed. The caller's own descriptor 0 is handed on too.
TEST_F(ChildProcessTest, HandsOnAnOpenFileAsStdin) {
  test::TempDir dir;
  const std::string path = dir.WriteFile("photo.dng", "raw bytes");
  for (bool asZero : {false, true}) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int savedStdin = asZero ? ::dup(0) : -1;
    if (asZero) {
      ASSERT_EQ(::dup2(fd, 0), 0);
      ::close(fd);
      fd = 0;
    }
    const ChildRun run = children.Run({"/bin/sh", "-c", "cat; cat /dev/fd/3 2>/dev/null || echo :no3"}, Within(10000),
                                      fd, ChildInput::Stdin);
    if (asZero) {
      ::dup2(savedStdin, 0);
      ::close(savedStdin);
    } else {
      ::close(fd);
    }
    EXPECT_EQ(run.result, ChildResult::Exited) << asZero;
    EXPECT_EQ(run.output, "raw bytes:no3\n") << asZero;
  }
  ExpectNoChildren();
}

TEST_F(ChildProcessTest, CancelKillsTheGroupsRunningChildrenAndRefusesNewOnesUntilResumed) {
  CChildGroup other;
  ChildRun run, otherRun;
  std::thread waiting([&] { run = children.Run({"/bin/sleep", "30"}, Within(60000)); });
  std::thread otherWaiting([&] { otherRun = other.Run({"/bin/sleep", "30"}, Within(60000)); });
  test::WaitUntil([&] { return children.Running() > 0 && other.Running() > 0; });
  ASSERT_EQ(children.Running(), 1u);
  ASSERT_EQ(other.Running(), 1u);
  const auto start = std::chrono::steady_clock::now();
  children.Cancel();
  waiting.join();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
  EXPECT_EQ(run.result, ChildResult::Cancelled);
  // Another owner's child runs on, and that owner still starts new ones.
  EXPECT_EQ(other.Running(), 1u);
  EXPECT_EQ(other.Run({"/bin/true"}, Within(10000)).result, ChildResult::Exited);
  EXPECT_EQ(children.Run({"/bin/true"}, Within(10000)).result, ChildResult::NotStarted);
  children.Resume();
  EXPECT_EQ(children.Run({"/bin/true"}, Within(10000)).result, ChildResult::Exited);
  other.Cancel();
  otherWaiting.join();
  EXPECT_EQ(otherRun.result, ChildResult::Cancelled);
  EXPECT_EQ(other.Running(), 0u);
  ExpectNoChildren();
}

}  // namespace
}  // namespace velto
