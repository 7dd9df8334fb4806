// velto-server's commands on a real home, beside a real running server that
// sees each change on its next request.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gallery/DirectoryEntry.h"
#include "gallery/thumbnails/PhotoThumbnailName.h"
#include "gallery/thumbnails/SizedPhotoClass.h"

#include "platform/NetworkAddress.h"
#include "tests/app/QrDrawing.h"
#include "tests/app/ServerProcess.h"
#include "tests/support/RawClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace velto::test {
namespace {

// Runs velto-server's commands as separate processes on a temporary home and checks their exit
// code, their output and what a server running on the same home answers afterwards. RunCommand
// turns one command into an Outcome, whose code stays -1 when the process did not start or gave no
// exit code. Served owns the folder, the home and the server; its Start must succeed before Get is
// used, because it sets the port. The test gives command and server nothing in common but the
// home's path, so a change seen through Get has reached the server without a restart.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// The --home option goes in front because the words after a command's name belong to the command:
// album list becomes --home H album list. The input is set before the start and is empty unless a
// test needs a password read.
Outcome RunCommand(const std::string& home, std::vector<std::string> words, const std::string& input = "") {
  ServerProcess command;
  command.SetInput(input);
  words.insert(words.begin(), {"--home", home});
  Outcome outcome;
  if (!command.Start(words)) return outcome;
  // No exit code becomes -1, which equals neither the 0 nor the 2 the tests expect, so a command
  // that hangs or dies cannot pass for one that succeeded or was refused.
  outcome.code = command.WaitForExit().value_or(-1);
  outcome.out = command.Stdout();
  outcome.err = command.Stderr();
  return outcome;
}

// The order of the members matters: home is built from dir, so dir comes first. Members are
// destroyed in reverse, so the folder also outlives the server that works in it.
struct Served {
  TempDir dir;
  std::string home = dir.Path("home");
  ServerProcess server;
  int port = 0;

  // Lays out the home with a first command, then serves it.
  void Start() {
    ASSERT_EQ(RunCommand(home, {"album", "list"}).code, 0);
    // Port 0 lets the system pick a free port, so tests can run side by side; WaitForServing tells
    // which one it became.
    ASSERT_TRUE(server.Start({"--home", home, "--port", "0"}));
    port = server.WaitForServing();
    // A failed ASSERT returns only from this method, not from the test that called it. That is why
    // callers wrap Start in ASSERT_NO_FATAL_FAILURE.
    ASSERT_GT(port, 0) << server.Stderr();
  }

  // Runs also when an ASSERT leaves the test early. The port is still 0 if the server was never
  // reached, and then there is nothing to signal here. Waiting after the signal keeps the home in
  // place until the server has ended.
  ~Served() {
    if (port > 0) {
      server.Signal(SIGTERM);
      server.WaitForExit();
    }
  }

  HttpResponse Get(const std::string& target, const std::string& from = "127.0.0.1") {
    RawClient::Options options;
    options.localAddress = from;
    RawClient client(options);
    if (!client.Connect(port)) return {};
    client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return client.ReadResponse().value_or(HttpResponse{});
  }
};

// The lines of velto-server's output that begin with prefix, waiting up to
// limit for the count-th.
std::vector<std::string> LinesStarting(ServerProcess& server, const std::string& prefix, std::size_t count,
                                       std::chrono::seconds limit) {
  std::vector<std::string> lines;
  WaitUntil(
      [&] {
        // Each try reads the whole output from its beginning, so the lines of the try before must
        // go or they would be counted twice.
        lines.clear();
        std::istringstream out(server.Stdout());
        for (std::string line; std::getline(out, line);) {
          // Searching backwards from position 0 can match only at position 0, so this asks whether
          // the line starts with the prefix.
          if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines.size() >= count;
      },
      limit);
  // When the time runs out the lines found so far are returned, and the caller's check on their
  // number reports the failure.
  return lines;
}

TEST(ServerCommands, AnAlbumAddedWhileServingGetsItsThumbnailsAheadAndTheOutputTellsIt) {
  Served served;
  ASSERT_NO_FATAL_FAILURE(served.Start());
  // The sample albums first, all of them, and the cache's size.
  std::vector<std::string> ready = LinesStarting(served.server, "Thumbnails ready: ", 1, std::chrono::seconds(120));
  // The first round has to be over before the album is added; otherwise the next line could not be
  // told apart from the one for the samples.
  ASSERT_EQ(ready.size(), 1u) << served.server.Stdout();
  EXPECT_NE(ready[0].find(" photos, thumbnail cache "), std::string::npos) << ready[0];

  const std::string folder = served.dir.MakeDir("photos/copies");
  std::vector<std::string> names;
  for (const auto& sample : std::filesystem::directory_iterator(served.home + "/sample1")) {
    // Twelve copies at most keep the second round of thumbnails short.
    if (sample.path().extension() != ".jpg" || names.size() >= 12) continue;
    names.push_back("copy_" + sample.path().filename().string());
    std::filesystem::copy_file(sample.path(), folder + "/" + names.back());
  }
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(RunCommand(served.home, {"album", "add", "Copies", folder}).code, 0);
  // The count is 2, not 1, because the output is read from its start and the line for the samples
  // is still in it.
  ready = LinesStarting(served.server, "Thumbnails ready: ", 2, std::chrono::seconds(120));
  ASSERT_EQ(ready.size(), 2u) << served.server.Stdout();
  // Never asked for, yet there.
  std::vector<DirectoryEntry> photos;
  ReadDirectoryEntries(folder, false, photos);
  // The expected file names come from the gallery's own naming functions, fed with a fresh reading
  // of the folder. Each photo needs two files in the cache, the plain thumbnail and the one sized
  // 240. No page was requested, so only work done ahead can have made them.
  for (const DirectoryEntry& photo : photos) {
    EXPECT_TRUE(std::filesystem::exists(served.home + "/thumbnail/" + PhotoThumbnailName(photo))) << photo.name;
    const std::string tile = SizedPhotoName(folder + "/" + photo.name, photo, 240);
    EXPECT_TRUE(std::filesystem::exists(served.home + "/thumbnail/" + tile)) << photo.name;
  }
}

TEST(ServerCommands, AnAlbumAddedWhileServingIsListedAndARemovedOneIsGone) {
  Served served;
  ASSERT_NO_FATAL_FAILURE(served.Start());
  const std::string folder = served.dir.MakeDir("photos/beach");
  // Asking once before the change shows that the name is new, and makes the server build the page,
  // so a page kept from this request would fail the check after the add.
  EXPECT_EQ(served.Get("/folder.htm").body.find("Beach Days"), std::string::npos);

  Outcome added = RunCommand(served.home, {"album", "add", "Beach Days", folder, "--description", "Sand and sea"});
  ASSERT_EQ(added.code, 0) << added.err;
  // A line of the list is name, tab, folder, tab, description. Matching it whole, with its
  // newline, checks the order of the fields too.
  EXPECT_NE(RunCommand(served.home, {"album", "list"}).out.find("Beach Days\t" + folder + "\tSand and sea\n"),
            std::string::npos);
  EXPECT_NE(served.Get("/folder.htm").body.find("Beach Days"), std::string::npos) << "no restart needed";

  // Only the name is given. The old name must vanish from the page as the new one appears, so an
  // edit that added a second album would fail.
  Outcome edited = RunCommand(served.home, {"album", "edit", "Beach Days", "--name", "Shore"});
  ASSERT_EQ(edited.code, 0) << edited.err;
  std::string index = served.Get("/folder.htm").body;
  EXPECT_NE(index.find("Shore"), std::string::npos);
  EXPECT_EQ(index.find("Beach Days"), std::string::npos);

  ASSERT_EQ(RunCommand(served.home, {"album", "remove", "Shore"}).code, 0);
  EXPECT_EQ(served.Get("/folder.htm").body.find("Shore"), std::string::npos);
  EXPECT_EQ(RunCommand(served.home, {"album", "list"}).out.find("Shore"), std::string::npos);
}

TEST(ServerCommands, BadInputGetsTheDialogsMessageExit2AndChangesNothing) {
  TempDir dir;
  const std::string home = dir.Path("home");
  const std::string folder = dir.MakeDir("photos/trip");
  ASSERT_EQ(RunCommand(home, {"album", "add", "Trip", folder}).code, 0);
  // The list as it stands with one good album. Comparing it at the end catches a refused command
  // that still added, changed or removed something.
  const std::string before = RunCommand(home, {"album", "list"}).out;

  // The message is a part to be found in the error output, so a row may give just the beginning of
  // a longer text. The name of 31 letters is one over the limit of 30.
  struct Case {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"album", "add", "Lost", dir.Path("photos/none")}, "Please specify a valid folder."},
      {{"album", "add", "Trip", folder}, "The album name already exist."},
      {{"album", "add", std::string(31, 'n'), folder}, "Album Name max length limited is 30 ."},
      {{"album", "add", "a/b", folder}, "Album Name can not include"},
      {{"album", "edit", "Trip", "--folder", dir.Path("photos/none")}, "Please specify a valid folder."},
      {{"album", "remove", "Nowhere"}, "there is no album named \"Nowhere\""},
      {{"album", "frob"}, "album: unknown or incomplete command"},
      {{"frob"}, "unknown command: frob"},
      {{"music", "add", dir.Path("none.mp3")}, "no such music file"},
      {{"share", "sideways"}, "share: unknown or incomplete command"},
      {{"share", "positions", "maybe"}, "share: unknown or incomplete command"},
      {{"share", "map", "javascript:alert(1)"}, "Please specify a map address that starts with http://"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunCommand(home, c.words);
    EXPECT_EQ(outcome.code, 2) << c.words.front() << " " << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // A refusal speaks on the error output alone, so a script reading standard output gets nothing
    // it could take for a result.
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(RunCommand(home, {"album", "list"}).out, before);
}

TEST(ServerCommands, TheMusicListIsEditedAsTheDialogDoes) {
  TempDir dir;
  const std::string home = dir.Path("home");
  const std::string song = dir.WriteFile("songs/one.mp3", "ID3");
  const std::string other = dir.WriteFile("songs/two.mp3", "ID3");
  // One command adds both files in turn: one.mp3 goes to the top, then two.mp3 above it, so the
  // list reads two, one. Moving two.mp3 down gives one, two, and removing one.mp3 leaves two.mp3
  // alone.
  ASSERT_EQ(RunCommand(home, {"music", "add", song, other}).code, 0);
  // As in the dialog, each added file goes to the top.
  std::string list = RunCommand(home, {"music", "list"}).out;
  EXPECT_LT(list.find(other), list.find(song)) << list;
  ASSERT_EQ(RunCommand(home, {"music", "move", other, "down"}).code, 0);
  list = RunCommand(home, {"music", "list"}).out;
  EXPECT_LT(list.find(song), list.find(other)) << list;
  ASSERT_EQ(RunCommand(home, {"music", "remove", song}).code, 0);
  list = RunCommand(home, {"music", "list"}).out;
  EXPECT_EQ(list.find(song), std::string::npos);
  EXPECT_NE(list.find(other), std::string::npos);
}

TEST(ServerCommands, ShareOnLetsARemoteClientInAndStatusNamesTheOwnAddress) {
  Served served;
  ASSERT_NO_FATAL_FAILURE(served.Start());
  // Sharing is off in a new home, so the other machine is refused first; without this the 200
  // below would prove nothing.
  EXPECT_EQ(served.Get("/", "127.0.0.2").status, 403);

  Outcome on = RunCommand(served.home, {"share", "on"});
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_EQ(served.Get("/", "127.0.0.2").status, 200) << "on its next request";

  Outcome status = RunCommand(served.home, {"share", "status"});
  EXPECT_EQ(status.code, 0);
  const std::string own = OwnNetworkAddress();
  // The exact text is compared only for an IPv4 address. The machine may have no network address
  // at all, and an IPv6 address needs brackets inside a URL, which the string built here lacks.
  if (!own.empty() && own.find(':') == std::string::npos) {
    // The port the server last listened on, at the machine's real address.
    const std::string view = "http://" + own + ":" + std::to_string(served.port) + "/view/";
    EXPECT_EQ(status.out, "Web Share is on: " + view + "\n");
    if (HaveZbar()) {
      // The first line of the output is text and the QR drawing starts after its newline. Decoding
      // it checks that a phone would read the same address as the status line shows.
      std::string drawing = on.out.substr(on.out.find('\n') + 1);
      EXPECT_EQ(DecodeWithZbar(ReadDrawing(drawing)), view);
    }
  }
  // Holds on a machine without a network too: a loopback address would lead another machine back
  // to itself.
  EXPECT_EQ(status.out.find("127.0."), std::string::npos) << status.out;

  ASSERT_EQ(RunCommand(served.home, {"share", "off"}).code, 0);
  EXPECT_EQ(served.Get("/", "127.0.0.2").status, 403);
}

TEST(ServerCommands, APasswordFromStandardInputLocksSharingAndIsStoredHashed) {
  Served served;
  ASSERT_NO_FATAL_FAILURE(served.Start());
  ASSERT_EQ(RunCommand(served.home, {"share", "on"}).code, 0);
  // The password comes with a newline, as when it is typed or piped in, and stays off the command
  // line, where other users could see it in the process list.
  Outcome set = RunCommand(served.home, {"share", "password", "set"}, "tide pool 7\n");
  ASSERT_EQ(set.code, 0) << set.err;

  HttpResponse locked = served.Get("/folder.htm", "127.0.0.2");
  EXPECT_EQ(locked.status, 403);
  // The status alone would not do: 403 is also the answer when sharing is off. The text shows that
  // the password is what stands in the way.
  EXPECT_NE(locked.body.find("asks for a password"), std::string::npos);
  EXPECT_EQ(served.Get("/folder.htm").status, 200) << "the local browser is not asked";
  EXPECT_NE(RunCommand(served.home, {"share", "status"}).out.find("(password required)"), std::string::npos);

  std::string settings = served.dir.ReadFile(served.home + "/velto.conf");
  // Looking for part of the password also finds a copy that was cut short or kept its newline. The
  // second check looks for the marker that begins an encoded Argon2id hash, so the setting is
  // known to be stored and not merely absent.
  EXPECT_EQ(settings.find("tide pool"), std::string::npos);
  EXPECT_NE(settings.find("$argon2id$"), std::string::npos);
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(served.home + "/Log")) {
    // The walk also yields folders, which cannot be read as files.
    if (entry.is_regular_file()) {
      EXPECT_EQ(served.dir.ReadFile(entry.path().string()).find("tide pool"), std::string::npos);
    }
  }

  EXPECT_EQ(RunCommand(served.home, {"share", "password", "set"}, "").code, 2) << "an empty password is refused";
  ASSERT_EQ(RunCommand(served.home, {"share", "password", "clear"}).code, 0);
  // With the password cleared, sharing is still on, so the other machine gets in without being
  // asked.
  EXPECT_EQ(served.Get("/folder.htm", "127.0.0.2").status, 200);
}

TEST(ServerCommands, TheServerSaysWhetherItIsSharedWhenItStarts) {
  TempDir dir;
  const std::string home = dir.Path("home");
  ASSERT_EQ(RunCommand(home, {"share", "on"}).code, 0);
  ASSERT_EQ(RunCommand(home, {"share", "password", "set"}, "sesame\n").code, 0);
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--home", home, "--port", "0"}));
  int port = server.WaitForServing();
  ASSERT_GT(port, 0);
  // The server is stopped before its output is read, so the text is complete, drawing included.
  server.Signal(SIGTERM);
  server.WaitForExit();
  std::string out = server.Stdout();
  std::string first = out.substr(0, out.find('\n'));
  EXPECT_EQ(first.rfind("Web Share is on: http://", 0), 0u) << out;
  EXPECT_NE(first.find(":" + std::to_string(port) + "/view/ (password required)"), std::string::npos) << first;
  if (HaveZbar()) {
    std::string view = first.substr(first.find("http://"));
    view = view.substr(0, view.find(' '));
    EXPECT_EQ(DecodeWithZbar(ReadDrawing(out.substr(first.size() + 1))), view);
  }
}

// Each command prints both settings after its change, so every expected text also checks the one
// that was not touched: switching positions off keeps the map address, and removing the address
// keeps positions off.
TEST(ServerCommands, PhotoPositionsAndTheMapAddressAreStoredEachKeepingTheOther) {
  TempDir dir;
  const std::string home = dir.Path("home");
  Outcome on = RunCommand(home, {"share", "positions", "on"});
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_EQ(on.out, "Other machines see where photos were taken.\nPositions open no map.\n");
  Outcome map = RunCommand(home, {"share", "map", "https://maps.example/?q={lat},{lon}"});
  ASSERT_EQ(map.code, 0) << map.err;
  EXPECT_EQ(map.out,
            "Other machines see where photos were taken.\nPositions open https://maps.example/?q={lat},{lon}\n");
  Outcome off = RunCommand(home, {"share", "positions", "off"});
  EXPECT_EQ(off.out,
            "Only this machine sees where photos were taken.\nPositions open https://maps.example/?q={lat},{lon}\n");
  EXPECT_EQ(RunCommand(home, {"share", "map", "none"}).out,
            "Only this machine sees where photos were taken.\nPositions open no map.\n");
}

TEST(ServerCommands, RefusedShareLinkCommandsExit2AndStoreNoLink) {
  TempDir dir;
  const std::string home = dir.Path("home");
  // The folder day exists and night does not, so the row for Trip/night fails on the folder and
  // not on the album.
  dir.MakeDir("photos/trip/day");
  ASSERT_EQ(RunCommand(home, {"album", "add", "Trip", dir.Path("photos/trip")}).code, 0);
  // The input matters for the --password row: the command reads an empty password from it and must
  // refuse. The other rows fail on their words alone.
  struct Case {
    std::vector<std::string> words;
    const char* input;
    const char* message;
  } cases[] = {
      {{"share", "link"}, "", "share link: unknown or incomplete command"},
      {{"share", "link", "add"}, "", "share link add: name the folder to share"},
      {{"share", "link", "add", "Nowhere"}, "", "There is no album named \"Nowhere\"."},
      {{"share", "link", "add", "Trip/night"}, "", "There is no folder \"Trip/night\" in that album."},
      {{"share", "link", "add", "Trip/../.."}, "", "without . or .. steps"},
      {{"share", "link", "add", "Trip", "--label"}, "", "--label needs a value"},
      {{"share", "link", "add", "Trip", "--label", "a/b"}, "", "without / or \\"},
      {{"share", "link", "add", "Trip", "--expires", "soon"}, "", "Please give the expiry as"},
      {{"share", "link", "add", "Trip", "--expires", "1999-12-31"}, "", "That date has passed."},
      {{"share", "link", "add", "Trip", "--password"}, "", "Please give a password that is not empty."},
      {{"share", "link", "add", "Trip", "--may-delete"}, "", "share link add: unknown option --may-delete"},
      {{"share", "link", "list", "all"}, "", "share link: unknown or incomplete command"},
      {{"share", "link", "revoke"}, "", "share link: unknown or incomplete command"},
      {{"share", "link", "revoke", "7"}, "", "There is no share link \"7\"."},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunCommand(home, c.words, c.input);
    EXPECT_EQ(outcome.code, 2) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  // The rows that name the real album Trip come close to a valid link, so an empty list shows that
  // none was stored before the refusal.
  EXPECT_EQ(RunCommand(home, {"share", "link", "list"}).out, "No share links.\n");
}

TEST(ServerCommands, AShareLinkMadeOnTheCommandLineOpensItsFolderUntilItIsRevoked) {
  Served served;
  // The files and the album are made before the server starts. This works because home is set when
  // Served is constructed, and the add is then the first command to lay it out.
  served.dir.WriteFile("photos/trip/day/notes.txt", "the day");
  served.dir.WriteFile("photos/trip/other.txt", "beside");
  ASSERT_EQ(RunCommand(served.home, {"album", "add", "Trip", served.dir.Path("photos/trip")}).code, 0);
  ASSERT_NO_FATAL_FAILURE(served.Start());

  Outcome added = RunCommand(served.home, {"share", "link", "add", "Trip/day", "--label", "Grandma", "--expires",
                                           "7d", "--password"},
                             "shells\n");
  ASSERT_EQ(added.code, 0) << added.err;
  const std::string first = added.out.substr(0, added.out.find('\n'));
  const std::size_t at = first.find("/s/");
  ASSERT_NE(at, std::string::npos) << first;
  EXPECT_EQ(first.rfind("Share link 1 for Grandma: http://", 0), 0u) << first;
  // The token is what follows "/s/", three characters long, up to the end of the line. The check
  // for 32 characters also shows that nothing trails it.
  const std::string token = first.substr(at + 3);
  ASSERT_EQ(token.size(), 32u) << first;
  if (HaveZbar()) {
    EXPECT_EQ(DecodeWithZbar(ReadDrawing(added.out.substr(first.size() + 1))), first.substr(first.find("http://")));
  }

  const std::string list = RunCommand(served.home, {"share", "link", "list"}).out;
  // Fields are separated by tabs: number, label, folder, expiry. The exact date depends on the day
  // of the run, so the match stops before it.
  EXPECT_NE(list.find("1\tGrandma\tTrip/day\texpires "), std::string::npos) << list;
  EXPECT_NE(list.find("\tpassword\tview only\tdownloads\tlast used never\t"), std::string::npos) << list;
  EXPECT_EQ(list.find("shells"), std::string::npos);

  // Web Share is off; the link's form answers another machine all the same.
  EXPECT_EQ(served.Get("/s/" + token, "127.0.0.2").status, 200);
  // The link covers Trip/day only. A file beside that folder stays closed to the other machine, as
  // it is for anyone while Web Share is off.
  EXPECT_EQ(served.Get("/Trip/other.txt", "127.0.0.2").status, 403);
  // Revokes by the token; the help names the link's number as the other way.
  ASSERT_EQ(RunCommand(served.home, {"share", "link", "revoke", token}).code, 0);
  HttpResponse gone = served.Get("/s/" + token, "127.0.0.2");
  // The same address gave 200 a moment ago, so the 404 comes from the revocation, seen by the
  // running server on its next request.
  EXPECT_EQ(gone.status, 404);
  EXPECT_NE(gone.body.find("This link has expired or was revoked"), std::string::npos);
  // A revoked link stays in the list, marked as such, instead of disappearing.
  EXPECT_NE(RunCommand(served.home, {"share", "link", "list"}).out.find("expires revoked"), std::string::npos);
}

// Asks for help with a home that does not exist yet, so help must not depend on an installed one.
// Each entry is matched as a part of the output, which leaves the layout around it free to change.
TEST(ServerCommands, HelpListsEveryCommand) {
  TempDir dir;
  Outcome help = RunCommand(dir.Path("home"), {"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"album list", "album add NAME FOLDER [--description TEXT]", "album edit NAME",
                              "album remove NAME", "music list", "music add FILE...", "music remove FILE...",
                              "music move", "share on | off | status", "share password set",
                              "share password clear", "share positions on | off", "share map ADDRESS | none",
                              "share link add FOLDER", "share link list", "share link revoke ID|TOKEN"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace velto::test
