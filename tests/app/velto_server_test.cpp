// velto-server as a whole: a real process on a temporary home, spoken to
// over loopback.

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/app/ServerProcess.h"
#include "tests/support/RawClient.h"
#include "tests/support/TakenPort.h"
#include "tests/support/TempDir.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

// A home laid out by hand: the web root (with its shipped catalogue) copied
// from the build, nothing else, so each test adds only what it is about.
std::string MakeBareHome(const TempDir& dir) {
  std::string home = dir.MakeDir("home");
  fs::copy(ProgramDir() + "/templates", home + "/templates", fs::copy_options::recursive);
  return home;
}

std::optional<std::string> AlbumFolder(const std::string& database, const std::string& id) {
  sqlite3* db = nullptr;
  std::optional<std::string> folder;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT f_directory FROM t_folder WHERE f_id = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      folder = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return folder;
}

bool SetAlbumFolder(const std::string& database, const std::string& id, const std::string& folder) {
  sqlite3* db = nullptr;
  bool done = false;
  if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t_folder SET f_directory = ?1 WHERE f_id = ?2", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, folder.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    done = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return done;
}

// Starts the server on home and port 0; the port, or 0 with the failure
// recorded by gtest.
int StartServing(ServerProcess& server, const std::string& home) {
  EXPECT_TRUE(server.Start({"--home", home, "--port", "0"}));
  int port = server.WaitForServing();
  EXPECT_GT(port, 0) << "serving line: " << server.ServingLine() << "\nstderr: " << server.Stderr();
  return port;
}

void StopCleanly(ServerProcess& server) {
  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
}

TEST(VeltoServer, FillsAFreshHomeAndServesTheGallery) {
  TempDir dir;
  std::string home = dir.Path("new/home");  // not there yet: made on the first run
  ServerProcess server;
  int port = StartServing(server, home);
  ASSERT_GT(port, 0);

  for (const char* entry : {"templates", "sample1", "sample2", "music", "help", "Log"}) {
    EXPECT_TRUE(fs::is_directory(home + "/" + entry)) << entry;
  }
  for (const char* entry : {"welcome.htm", "help/welcome.htm", "velto.mdb", "music.txt", "velto.lock"}) {
    EXPECT_TRUE(fs::is_regular_file(home + "/" + entry)) << entry;
  }
  EXPECT_FALSE(fs::is_empty(home + "/sample1"));
  // The music list names the copied chimes in the new home, not the build's.
  std::string music = dir.ReadFile(home + "/music.txt");
  EXPECT_NE(music.find(home + "/music/chime-morning.wav\r\n"), std::string::npos) << music;

  auto page = Exchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200) << page->statusLine;
  EXPECT_NE(page->Header("content-type").find("text/html"), std::string::npos);
  EXPECT_NE(page->body.find("fra_1"), std::string::npos) << "the main page with its album list frame";

  // Start-up loaded the album list cache: the index shows the sample albums.
  auto index = Exchange(port, "GET /folder.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("Sample Photos"), std::string::npos);
  EXPECT_NE(index->body.find("Sample Wallpapers"), std::string::npos);

  StopCleanly(server);
  EXPECT_EQ(server.Stdout(), "Web Share is off\n") << "the serving line, then only whether it is shared";
}

TEST(VeltoServer, ASecondCopyOnTheSameHomeIsRefused) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  ServerProcess first;
  int port = StartServing(first, home);
  ASSERT_GT(port, 0);

  ServerProcess second;
  ASSERT_TRUE(second.Start({"--home", home, "--port", "0"}));
  auto code = second.WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_EQ(second.Stderr(), "The application is already running.\n");
  EXPECT_EQ(second.Stdout(), "");

  // The first copy goes on serving as before.
  auto answer = Exchange(port, "GET /no-such-file.txt HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  StopCleanly(first);

  // Once the first copy is gone the home is free again.
  ServerProcess third;
  EXPECT_GT(StartServing(third, home), 0);
  StopCleanly(third);
}

TEST(VeltoServer, SampleAlbumsFromAnOldPlaceAreRepointedToTheHome) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  dir.MakeDir("home/sample1");
  dir.MakeDir("home/sample2");
  std::string database = home + "/velto.mdb";
  fs::copy_file(home + "/templates/velto.mdb", database);
  ASSERT_TRUE(SetAlbumFolder(database, "sample1", "/opt/old-place/sample1"));
  ASSERT_TRUE(SetAlbumFolder(database, "sample2", "/opt/old-place/sample2"));

  ServerProcess server;
  ASSERT_GT(StartServing(server, home), 0);
  StopCleanly(server);

  EXPECT_EQ(AlbumFolder(database, "sample1"), home + "/sample1");
  EXPECT_EQ(AlbumFolder(database, "sample2"), home + "/sample2");
}

TEST(VeltoServer, MusicListIsSeededOnceAndNeverRewritten) {
  TempDir dir;
  std::string home = MakeBareHome(dir);  // no music/ folder

  ServerProcess first;
  ASSERT_GT(StartServing(first, home), 0);
  StopCleanly(first);
  ASSERT_TRUE(fs::is_regular_file(home + "/music.txt"));
  EXPECT_EQ(fs::file_size(home + "/music.txt"), 0u);

  dir.WriteFile("home/music/song.wav", "RIFF");
  ServerProcess second;
  ASSERT_GT(StartServing(second, home), 0);
  StopCleanly(second);
  EXPECT_EQ(fs::file_size(home + "/music.txt"), 0u) << "an existing list is never touched";
}

TEST(VeltoServer, TerminationDuringALargeDownloadEndsCleanly) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  {
    // Sparse: a gigabyte that costs no disk.
    std::ofstream big(home + "/templates/big.bin", std::ios::binary);
    big.seekp((1LL << 30) - 1);
    big.put('\0');
  }
  ServerProcess server;
  int port = StartServing(server, home);
  ASSERT_GT(port, 0);

  RawClient::Options options;
  options.receiveBuffer = 16 * 1024;  // a slow reader: the server blocks on sending
  RawClient client(options);
  ASSERT_TRUE(client.Connect(port));
  ASSERT_TRUE(client.Send("GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  std::string first = client.ReadAvailable(2000);
  ASSERT_NE(first.find("HTTP/1.1 200"), std::string::npos) << first.substr(0, 200);
  std::string head = first.substr(0, first.find("\r\n\r\n"));
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(head.find("content-length: 1073741824"), std::string::npos) << head;

  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
  EXPECT_TRUE(client.WaitForClose());
}

TEST(VeltoServer, SigintAlsoEndsCleanly) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  ServerProcess server;
  int port = StartServing(server, home);
  ASSERT_GT(port, 0);
  RawClient idle;  // an idle keep-alive connection must not hold up the end
  ASSERT_TRUE(idle.Connect(port));
  ASSERT_TRUE(server.Signal(SIGINT));
  EXPECT_EQ(server.WaitForExit(), 0) << server.Stderr();
}

TEST(VeltoServer, ATakenPortFailsWithAClearMessage) {
  TakenPort held;
  ASSERT_GT(held.Port(), 0);
  std::string taken = std::to_string(held.Port());

  TempDir dir;
  std::string home = MakeBareHome(dir);
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--home", home, "--port", taken}));
  auto code = server.WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_EQ(server.Stdout(), "");
  std::string message = server.Stderr();
  EXPECT_NE(message.find("cannot listen on port " + taken), std::string::npos) << message;
  EXPECT_NE(message.find("in use"), std::string::npos) << message;
}

int UnprivilegedPortStart() {
  std::ifstream in("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int start = 1024;
  in >> start;
  return start;
}

// A listener on the loopback address that takes the port from the server's
// every-interface bind; false when the port is taken already (just as good).
int OccupyPort(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<unsigned short>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether any user may reach and run the program (not so for a build kept
// below a private folder such as /root).
bool EveryoneMayRun(const std::string& program) {
  for (fs::path p = program; p != p.root_path(); p = p.parent_path()) {
    std::error_code ec;
    if ((fs::status(p, ec).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
  }
  return true;
}

TEST(VeltoServer, WithoutPortTheLoopSkipsATakenPortAndFallsBackWhenNotPermitted) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  ServerProcess server;
  bool privileged = geteuid() == 0;
  if (privileged && !EveryoneMayRun(VeltoServerPath())) GTEST_SKIP() << "nobody cannot run " << VeltoServerPath();
  if (privileged) {
    // Run as nobody, so that ports below 1024 are refused and the loop has
    // to move on to 8091 to 8099.
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(home, fs::perms::all);
    server.SetLauncher({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  int first = UnprivilegedPortStart() > 91 ? 8091 : 91;
  int taken = OccupyPort(first);

  ASSERT_TRUE(server.Start({"--home", home}));
  int port = server.WaitForServing();
  if (taken >= 0) close(taken);
  EXPECT_GT(port, first) << server.Stderr();
  EXPECT_LE(port, first + 8);
  StopCleanly(server);
}

TEST(VeltoServer, CommandLineMistakesAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* expectOut;  // part of standard output
    const char* expectErr;  // part of standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "--port N", ""},
      {{"--port"}, 2, "", "--port needs a value"},
      {{"--port", "http"}, 2, "", "--port needs a number"},
      {{"--verbose"}, 2, "", "unknown option: --verbose"},
  };
  for (const Case& c : cases) {
    ServerProcess server;
    ASSERT_TRUE(server.Start(c.args));
    EXPECT_EQ(server.WaitForExit(), c.code) << c.args[0];
    EXPECT_NE(server.Stdout().find(c.expectOut), std::string::npos) << c.args[0];
    EXPECT_NE(server.Stderr().find(c.expectErr), std::string::npos) << c.args[0];
  }
}

TEST(VeltoServer, HomeComesFromTheEnvironmentWhenNotGiven) {
  TempDir dir;
  std::string home = MakeBareHome(dir);
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--port", "0"}, {"VELTO_HOME=" + home}));
  ASSERT_GT(server.WaitForServing(), 0) << server.Stderr();
  EXPECT_TRUE(fs::exists(home + "/velto.lock"));
  EXPECT_TRUE(fs::exists(home + "/velto.mdb"));
  StopCleanly(server);
}

}  // namespace
}  // namespace velto::test
