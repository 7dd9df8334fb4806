// An installed copy: `cmake --install` of this build into a temporary
// prefix, then the installed velto-server started with no home given.

#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/ServerProcess.h"
#include "tests/gallery/TestRaws.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace velto::test {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Runs a command to its end; its exit code, -1 when it could not run.
int RunToEnd(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program with a file on its stdin and another for its stdout; its
// exit code, -1 when it could not run.
int RunWithFiles(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string AlbumIndex(int port) {
  RawClient client;
  if (!client.Connect(port)) return {};
  client.Send("GET /folder.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  auto response = client.ReadResponse();
  return response && response->status == 200 ? response->body : std::string();
}

class Installation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_prefix = new TempDir;
    s_installed = RunToEnd({Env("VELTO_CMAKE"), "--install", Env("VELTO_BINARY_DIR"), "--prefix", s_prefix->Path()}) == 0;
  }
  static void TearDownTestSuite() {
    delete s_prefix;
    s_prefix = nullptr;
  }
  std::string Prefix(const std::string& name) const { return s_prefix->Path(name); }

  static TempDir* s_prefix;
  static bool s_installed;
};

TempDir* Installation::s_prefix = nullptr;
bool Installation::s_installed = false;

TEST_F(Installation, PutsTheProgramsTheirDataAndTheMenuEntryInPlace) {
  ASSERT_TRUE(s_installed);
  EXPECT_TRUE(fs::is_regular_file(Prefix("bin/velto-server")));
  // The raw helper beside it, where the server looks for it, and working.
  EXPECT_EQ(access(Prefix("bin/velto-raw").c_str(), X_OK), 0);
  TempDir work;
  const std::string dng = work.WriteFile("bare.dng", DngBytes(400, 300, ""));
  EXPECT_EQ(RunWithFiles({Prefix("bin/velto-raw"), "size"}, dng, work.Path("size.txt")), 0);
  EXPECT_EQ(work.ReadFile("size.txt"), "size 400 300 0\n");
  for (const char* data : {"templates/velto.mdb", "sample1/Aqua.jpg", "sample2/Garden.jpg", "music/chime-morning.wav",
                           "help/welcome.htm", "welcome.htm"}) {
    EXPECT_TRUE(fs::is_regular_file(Prefix(std::string("share/velto/") + data))) << data;
  }
  if (Env("VELTO_WITH_DESKTOP") != "1") return;
  EXPECT_TRUE(fs::is_regular_file(Prefix("bin/velto")));
  // The window tests drive velto-test; the shipped program carries no test
  // control, and the test build is not installed.
  EXPECT_EQ(s_prefix->ReadFile("bin/velto").find("VELTO_TEST_CONTROL"), std::string::npos);
  EXPECT_FALSE(fs::exists(Prefix("bin/velto-test")));
  std::string entry = s_prefix->ReadFile("share/applications/velto.desktop");
  EXPECT_NE(entry.find("\nExec=velto\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=velto\n"), std::string::npos) << entry;
  for (const char* size : {"48x48", "128x128", "256x256"}) {
    std::string icon = Prefix(std::string("share/icons/hicolor/") + size + "/apps/velto.png");
    EXPECT_GT(fs::file_size(icon), 100u) << icon;
  }
}

TEST_F(Installation, TheInstalledServerMakesItsHomeInTheUserDataFolder) {
  ASSERT_TRUE(s_installed);
  unsetenv("VELTO_HOME");
  TempDir user;
  struct Case {
    std::vector<std::string> env;
    std::string home;
  };
  const Case cases[] = {
      {{"HOME=" + user.Path("one"), "XDG_DATA_HOME=" + user.Path("data")}, user.Path("data/velto")},
      {{"HOME=" + user.Path("two"), "XDG_DATA_HOME="}, user.Path("two/.local/share/velto")},
  };
  for (const Case& c : cases) {
    ServerProcess server;
    server.SetProgram(Prefix("bin/velto-server"));
    ASSERT_TRUE(server.Start({"--port", "0"}, c.env));
    int port = server.WaitForServing();
    ASSERT_GT(port, 0) << server.Stderr();
    EXPECT_TRUE(fs::is_regular_file(c.home + "/velto.mdb")) << c.home;
    EXPECT_TRUE(fs::is_regular_file(c.home + "/sample1/Aqua.jpg")) << c.home;
    EXPECT_TRUE(fs::is_directory(c.home + "/Log")) << c.home;
    std::string index = AlbumIndex(port);
    EXPECT_NE(index.find("Sample Photos"), std::string::npos) << index;
    EXPECT_NE(index.find("Sample Wallpapers"), std::string::npos) << index;
    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
  }
  // Nothing of a run is written beside the installed program.
  EXPECT_FALSE(fs::exists(Prefix("bin/velto.conf")));
  EXPECT_FALSE(fs::exists(Prefix("bin/velto.lock")));
  EXPECT_FALSE(fs::exists(Prefix("share/velto/velto.mdb")));
}

}  // namespace
}  // namespace velto::test
