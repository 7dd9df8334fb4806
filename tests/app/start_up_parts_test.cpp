// The pieces of start-up that need no server: the single-instance lock, the
// first-run home layout, the music list seed and the command line.

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/HomeSetup.h"
#include "app/MusicSeed.h"
#include "app/ServerOptions.h"
#include "app/SingleInstance.h"
#include "tests/support/TempDir.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Calls the parts of start-up directly, in the test's own process, with temporary folders standing
// for the home and the program folder. The parts are the lock on a home, the music list, the
// copying of installation data, the choice of the home and the reading of the command line. Each
// test builds its own folders and none relies on another having run. The tests of the home's
// location change environment variables, which belong to the whole process, so they must not run
// in parallel threads.
TEST(SingleInstance, OneHolderPerHomeUntilReleased) {
  TempDir a, b;
  // All the holders live in one process, so the lock has to hold between objects too. A lock owned
  // by the process, such as fcntl's F_SETLK, would let the second one in.
  CSingleInstance first, second, elsewhere;
  EXPECT_EQ(first.Acquire(a.Path()), CSingleInstance::Result::Held);
  EXPECT_EQ(second.Acquire(a.Path()), CSingleInstance::Result::Taken);
  EXPECT_EQ(elsewhere.Acquire(b.Path()), CSingleInstance::Result::Held) << "other homes are independent";
  first.Release();
  // The object that was turned away can try again; a refused Acquire does not spoil it.
  EXPECT_EQ(second.Acquire(a.Path()), CSingleInstance::Result::Held);
  CSingleInstance nowhere;
  // A folder that does not exist gives Failed and not Taken, so a caller can tell a home it cannot
  // use from one that is in use.
  EXPECT_EQ(nowhere.Acquire(a.Path("missing/folder")), CSingleInstance::Result::Failed);
}

TEST(MusicSeed, OneLinePerEntryOfTheMusicFolder) {
  TempDir home;
  home.WriteFile("music/one.wav", "x");
  home.WriteFile("music/two words.mp3", "x");
  home.MakeDir("music/sub");  // sub-folders count as entries too
  ASSERT_TRUE(SeedMusicList(home.Path()));

  std::string list = home.ReadFile("music.txt");
  // A set, because the order in which a folder's entries are read is not fixed.
  std::set<std::string> lines;
  std::size_t start = 0;
  // After each pass start lies just behind a CR LF. For "a\r\nb\r\n" it goes 0, 3, 6 and ends at
  // the size, 6; without the last CR LF it would stay at 3 and the check below would fail.
  for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.insert(list.substr(start, end - start));
  }
  EXPECT_EQ(start, list.size()) << "every line ends with CR LF";
  std::string music = home.Path("music/");
  EXPECT_EQ(lines, (std::set<std::string>{music + "one.wav", music + "two words.mp3", music + "sub"}));
}

TEST(MusicSeed, AnExistingListIsKeptAndAMissingFolderGivesAnEmptyOne) {
  TempDir home;
  // There is no music folder yet. That counts as success and still creates the list, empty.
  ASSERT_TRUE(SeedMusicList(home.Path()));
  EXPECT_TRUE(fs::is_regular_file(home.Path("music.txt")));
  EXPECT_EQ(home.ReadFile("music.txt"), "");

  home.WriteFile("music.txt", "/my/own/choice.mp3\r\n");
  home.WriteFile("music/new.wav", "x");
  // The folder now has a file that the list does not name. An existing list belongs to the owner,
  // so nothing is added to it.
  ASSERT_TRUE(SeedMusicList(home.Path()));
  EXPECT_EQ(home.ReadFile("music.txt"), "/my/own/choice.mp3\r\n");
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(home.Path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"music", "music.txt"})) << "no temporary is left beside the list";
}

TEST(HomeSetup, FirstRunCopiesTheInstallationDataAndKeepsWhatIsThere) {
  TempDir source, target;
  source.WriteFile("templates/style.css", "body{}");
  source.WriteFile("sample1/a.jpg", "jpeg");
  source.WriteFile("music/chime.wav", "RIFF");
  source.WriteFile("welcome.htm", "<p>welcome</p>");
  source.WriteFile("help/welcome.htm", "<p>help</p>");
  source.WriteFile("velto-server", "not copied");
  target.WriteFile("home/welcome.htm", "mine");  // already there: kept

  std::string home = target.Path("home");
  // The home folder exists already and holds a file, yet it still needs installing: its presence
  // alone does not count.
  ASSERT_TRUE(NeedsInstallation(home));
  std::string error;
  ASSERT_TRUE(InstallHome(source.Path(), home, error)) << error;
  EXPECT_FALSE(NeedsInstallation(home));

  EXPECT_EQ(target.ReadFile("home/templates/style.css"), "body{}");
  EXPECT_EQ(target.ReadFile("home/sample1/a.jpg"), "jpeg");
  EXPECT_EQ(target.ReadFile("home/music/chime.wav"), "RIFF");
  EXPECT_EQ(target.ReadFile("home/help/welcome.htm"), "<p>help</p>");
  // The source has its own welcome.htm with other text, so a copy made over the owner's file would
  // show here.
  EXPECT_EQ(target.ReadFile("home/welcome.htm"), "mine");
  EXPECT_TRUE(fs::is_directory(home + "/Log"));
  EXPECT_TRUE(fs::is_empty(home + "/Log"));
  EXPECT_FALSE(fs::exists(home + "/velto-server"));
  EXPECT_FALSE(fs::exists(home + "/sample2")) << "missing parts of the source are skipped";
}

// A first run cut short (disk full, killed) must not leave a home that later
// starts take for installed, nor a truncated file: each item is copied under
// a temporary name, and the web root that marks the home comes last.
TEST(HomeSetup, InterruptedFirstRunIsCompletedByTheNext) {
  TempDir source, target;
  source.WriteFile("templates/style.css", "body{}");
  source.WriteFile("sample1/a.jpg", "jpeg");
  source.WriteFile("sample1/b.jpg", "jpeg b");
  // "jp" is the beginning of "jpeg", as a copy stopped part way leaves it. Both leftovers carry
  // the temporary name, so the home still counts as not installed.
  target.WriteFile("home/sample1.installing/a.jpg", "jp");        // cut in the middle of a file
  target.WriteFile("home/templates.installing/half.css", "bo");  // half a web root

  std::string home = target.Path("home");
  ASSERT_TRUE(NeedsInstallation(home));
  std::string error;
  ASSERT_TRUE(InstallHome(source.Path(), home, error)) << error;
  EXPECT_EQ(target.ReadFile("home/sample1/a.jpg"), "jpeg");
  EXPECT_EQ(target.ReadFile("home/sample1/b.jpg"), "jpeg b");
  EXPECT_FALSE(fs::exists(home + "/sample1.installing"));
  EXPECT_EQ(target.ReadFile("home/templates/style.css"), "body{}");
  // half.css is not in the source. It would turn up here if the leftover folder were filled up and
  // renamed instead of being started afresh.
  EXPECT_FALSE(fs::exists(home + "/templates/half.css"));
  EXPECT_FALSE(fs::exists(home + "/templates.installing"));
}

// A newer program ships web files an older one's home lacks: they are
// added beside the home's own, and nothing there is replaced.
TEST(HomeSetup, AnOlderHomeGainsTheNewWebFilesAndKeepsItsOwn) {
  TempDir source, target;
  source.WriteFile("templates/style.css", "body{}");
  source.WriteFile("templates/map/leaflet.js", "L");
  source.WriteFile("templates/map/land.json", "{}");
  target.WriteFile("home/templates/style.css", "my own style");
  target.WriteFile("home/templates/extra.htm", "mine");
  target.WriteFile("elsewhere/land.json", "the owner's");
  const std::string home = target.Path("home");
  // The map folder is there but lacks leaflet.js, so the new file has to go into a folder the home
  // already has, beside the owner's link.
  fs::create_directory(home + "/templates/map");
  // The linked file's text differs from the "{}" of the source, so writing through the link would
  // change it and be noticed.
  fs::create_symlink(target.Path("elsewhere/land.json"), home + "/templates/map/land.json");

  std::string error;
  ASSERT_TRUE(AddNewWebRootFiles(source.Path(), home, error)) << error;
  EXPECT_EQ(target.ReadFile("home/templates/map/leaflet.js"), "L");
  EXPECT_EQ(target.ReadFile("home/templates/style.css"), "my own style");
  EXPECT_EQ(target.ReadFile("home/templates/extra.htm"), "mine");
  EXPECT_EQ(target.ReadFile("elsewhere/land.json"), "the owner's") << "a link in the home is not written through";
  EXPECT_FALSE(fs::exists(home + "/templates/map/leaflet.js.installing"));

  // The program folder as its own home, and a home not yet installed: nothing to do.
  EXPECT_TRUE(AddNewWebRootFiles(source.Path(), source.Path(), error));
  EXPECT_TRUE(AddNewWebRootFiles(source.Path(), target.Path("none"), error));
  EXPECT_FALSE(fs::exists(target.Path("none")));
}

TEST(HomeSetup, TheOptionWinsOverTheEnvironment) {
  TempDir dir;
  setenv("VELTO_HOME", dir.Path("from-env").c_str(), 1);
  // Both are set here, to different folders, so the result shows which one wins. An empty option
  // counts as not given.
  EXPECT_EQ(ChooseHome(dir.Path("from-option")), dir.Path("from-option"));
  EXPECT_EQ(ChooseHome(""), dir.Path("from-env"));
  unsetenv("VELTO_HOME");
  EXPECT_EQ(ChooseHome(""), DefaultHome(ExecutableFolder()));
  // Neither a nor b exists on disk, so the path has to be tidied without needing its folders:
  // a/../b// becomes b, with no slash at the end.
  EXPECT_EQ(ChooseHome(dir.Path("a/../b//")), dir.Path("b")) << "made absolute and tidy";
}

// A build's program folder is its own home; an installed copy (bin/ beside
// share/velto/, or any folder it may not write) keeps its data in the
// user's data folder and is filled from share/velto/.
TEST(HomeSetup, AnInstalledCopyLivesInTheUserDataFolder) {
  TempDir dir;
  std::string build = dir.MakeDir("build/program");
  dir.WriteFile("build/program/templates/style.css", "");
  std::string bin = dir.MakeDir("prefix/bin");
  dir.WriteFile("prefix/share/velto/templates/style.css", "");
  std::string readOnly = dir.MakeDir("opt/velto");
  dir.WriteFile("opt/velto/templates/style.css", "");
  fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Root may write whatever the permission bits say, so the folder cannot be made read-only for
  // it. The check that depends on this is skipped then.
  bool rootWritesAnyway = access(readOnly.c_str(), W_OK) == 0;

  // The values are copied into strings because setenv may invalidate the pointers getenv returned.
  // An unset variable is kept as an empty string and unset again at the end.
  std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", dir.Path("xdg").c_str(), 1);
  EXPECT_EQ(DefaultHome(build), build);
  EXPECT_EQ(DefaultHome(bin), dir.Path("xdg/velto"));
  if (!rootWritesAnyway) {
    EXPECT_EQ(DefaultHome(readOnly), dir.Path("xdg/velto"));
  }
  // The XDG rules have a relative path ignored, so the home falls back to .local/share under HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", dir.Path("user").c_str(), 1);
  EXPECT_EQ(DefaultHome(bin), dir.Path("user/.local/share/velto"));

  // Three cases: a folder with its own templates is its own source, bin finds share/velto beside
  // it, and a folder with neither is returned as it is.
  EXPECT_EQ(InstallationSource(build), build);
  EXPECT_EQ(InstallationSource(bin), dir.Path("prefix/share/velto"));
  EXPECT_EQ(InstallationSource(dir.Path("elsewhere")), dir.Path("elsewhere"));

  // The right to write comes back before dir is destroyed, because files cannot be deleted from a
  // folder without it.
  fs::permissions(readOnly, fs::perms::owner_all);
  savedXdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);
}

// A port of -1 stands for one not given, while 0 is a valid choice, so the two must stay apart and
// "--port -1" must be an error. The rows 65535 and 65536 lie on either side of the upper limit.
TEST(ServerOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string home;
    int port;
    bool help;
    bool error;
  };
  const Case cases[] = {
      {{}, "", -1, false, false},
      {{"--home", "/srv/photos", "--port", "8080"}, "/srv/photos", 8080, false, false},
      {{"--home=/srv/photos", "--port=0"}, "/srv/photos", 0, false, false},
      {{"--port", "65535"}, "", 65535, false, false},
      {{"--help"}, "", -1, true, false},
      {{"--port", "65536"}, "", -1, false, true},
      {{"--port", "-1"}, "", -1, false, true},
      {{"--port", "80x"}, "", -1, false, true},
      {{"--port="}, "", -1, false, true},
      {{"--home"}, "", -1, false, true},
      {{"--home="}, "", -1, false, true},
      {{"/srv/photos"}, "", -1, false, true},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    for (const auto& a : c.args) name << a << ' ';
    ServerOptions options = ParseServerOptions(c.args);
    EXPECT_EQ(!options.error.empty(), c.error) << name.str() << options.error;
    // After an error only the message is checked; the other fields of a refused line are not part
    // of the promise.
    if (c.error) continue;
    EXPECT_EQ(options.home, c.home) << name.str();
    EXPECT_EQ(options.port, c.port) << name.str();
    EXPECT_EQ(options.help, c.help) << name.str();
    EXPECT_TRUE(options.command.empty()) << name.str();
  }
}

// Options for the server end at the first command word. From album on every word is passed along
// unread, so --description and -x are not refused as unknown options.
TEST(ServerOptions, TheCommandKeepsItsOwnWords) {
  ServerOptions options =
      ParseServerOptions({"--home", "/srv/photos", "album", "add", "Trip", "/p/trip", "--description", "-x"});
  EXPECT_TRUE(options.error.empty()) << options.error;
  EXPECT_EQ(options.home, "/srv/photos");
  EXPECT_EQ(options.command,
            (std::vector<std::string>{"album", "add", "Trip", "/p/trip", "--description", "-x"}));
  // The first word that is not an option must be a known command, and this is checked while
  // parsing, before any home is touched.
  EXPECT_EQ(ParseServerOptions({"frob"}).error, "unknown command: frob");
}

}  // namespace
}  // namespace velto
