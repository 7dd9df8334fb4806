// A first run of velto-server killed at random moments, then started again,
// must leave a home whose installation data equals the program folder's,
// file for file and byte for byte, with nothing half copied left behind.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/app/ServerProcess.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

const char* const kInstallationData[] = {"templates", "sample1", "sample2", "music", "welcome.htm", "help"};

// Differences between the installation data and the home, one line each.
std::string CompareWithInstallation(const std::string& home, const TempDir& reader) {
  std::string differences;
  for (const char* item : kInstallationData) {
    const fs::path source = fs::path(ProgramDir()) / item;
    if (fs::is_regular_file(source)) {
      if (reader.ReadFile(source.string()) != reader.ReadFile(home + "/" + item)) differences += item + std::string("\n");
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), ProgramDir()).string();
      const std::string copy = home + "/" + relative;
      if (!fs::is_regular_file(copy) || reader.ReadFile(entry.path().string()) != reader.ReadFile(copy))
        differences += relative + "\n";
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (entry.path().string().ends_with(".installing")) differences += "left over: " + entry.path().string() + "\n";
  }
  return differences;
}

// Waits until the copy of an item has begun (under its own name or a
// temporary one), so that the kill lands inside the copy rather than before.
void WaitForCopyOf(const std::string& home, const std::string& item) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec)) {
      if (entry.path().filename().string().starts_with(item)) return;
    }
  }
}

TEST(KilledFirstRun, TheNextStartCompletesTheHome) {
  TempDir dir;
  std::mt19937 random(20261218);  // fixed: every run kills at the same moments
  std::uniform_int_distribution<int> killAfterUs(0, 400);
  const char* const copiedInTurn[] = {"sample1", "sample2", "music", "help", "templates"};
  constexpr int kRounds = 30;
  int interrupted = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string home = dir.Path("home" + std::to_string(round));
    const std::string item = copiedInTurn[round % std::size(copiedInTurn)];
    const int delayUs = killAfterUs(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed " + std::to_string(delayUs) + " us into " + item);
    {
      ServerProcess first;
      ASSERT_TRUE(first.Start({"--home", home, "--port", "0"}));
      WaitForCopyOf(home, item);
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      first.Signal(SIGKILL);
      ASSERT_TRUE(first.WaitForExit().has_value());
    }
    if (!fs::is_directory(home + "/templates")) ++interrupted;

    ServerProcess second;
    ASSERT_TRUE(second.Start({"--home", home, "--port", "0"}));
    ASSERT_GT(second.WaitForServing(), 0) << second.Stderr();
    second.Signal(SIGTERM);
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_EQ(CompareWithInstallation(home, dir), "");
    EXPECT_TRUE(fs::is_directory(home + "/Log"));
  }
  // The kills land inside the copy, before the web root that ends it.
  RecordProperty("rounds_cut_before_the_web_root", interrupted);
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace velto::test
