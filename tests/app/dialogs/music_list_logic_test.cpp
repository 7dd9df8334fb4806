// The music dialog's list and what it leaves in music.txt and the settings.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/dialogs/MusicListEditor.h"
#include "tests/app/dialogs/DialogLogicFixture.h"
#include "tests/app/dialogs/RecordingPrompt.h"

namespace velto {
namespace {

using test::RecordingPrompt;
using Files = std::vector<std::string>;

// Runs CMusicListEditor against a real music.txt in the fixture's home folder and checks its rows,
// its selection, m_bChanged and what is left on disk. An editor is opened, edited through Add, Up,
// Down or Delete, and then closed with the two switches, shuffle first and repeat second. The rows
// come from the file at Open, so the text must be in place before that call. One test skips the
// editor and checks how MakeMusicRow turns a path into the two texts of a row.
class MusicListTest : public test::DialogLogicTest {
 protected:
  void WriteList(const std::string& text) { home.WriteFile("music.txt", text); }
  std::string List() { return home.ReadFile("music.txt"); }
  // The file's identity: a rewrite replaces it with a new one.
  ino_t ListInode() {
    struct stat info {};
    return ::stat(home.Path("music.txt").c_str(), &info) == 0 ? info.st_ino : 0;
  }
};

TEST_F(MusicListTest, OpeningAndClosingWithoutAChangeWritesNothing) {
  WriteList("/music/a.mp3\r\n/music/b.mp3\r\n");
  // Taken before Open, so a rewrite at any later point shows. Comparing the text would not do,
  // since writing the same rows back gives the same bytes.
  const ino_t before = ListInode();
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  EXPECT_EQ(editor.Files(), (Files{"/music/a.mp3", "/music/b.mp3"}));
  EXPECT_FALSE(editor.ShuffleAtOpen());
  EXPECT_TRUE(editor.RepeatAtOpen()) << "Repeat is on when missing";
  EXPECT_EQ(editor.Focused(), 0);
  // These are the values found at open, shuffle off and repeat on, so neither switch counts as a
  // change.
  editor.Close(false, true);
  EXPECT_FALSE(editor.m_bChanged);
  EXPECT_EQ(ListInode(), before);
  // The fallback "-" would come back for a key that is absent, so both switches are stored by now
  // although m_bChanged stays false.
  EXPECT_EQ(config.GetString("Options", "Shuffle", "-"), "0");
  EXPECT_EQ(config.GetString("Options", "Repeat", "-"), "1");
}

TEST_F(MusicListTest, TogglingASwitchAloneReportsAChangeAndWritesNoList) {
  WriteList("/music/a.mp3\r\n");
  const ino_t before = ListInode();
  // Both passes share one config. The first opens with 0 and 1 and turns only repeat off; the
  // second opens with the stored 0 and 0 and turns both on.
  for (auto [shuffle, repeat] : {std::pair{false, false}, std::pair{true, true}}) {
    CMusicListEditor editor(config, home.Path());
    editor.Open();
    editor.Close(shuffle, repeat);
    EXPECT_TRUE(editor.m_bChanged);
    EXPECT_EQ(config.GetString("Options", "Shuffle", "-"), shuffle ? "1" : "0");
    EXPECT_EQ(config.GetString("Options", "Repeat", "-"), repeat ? "1" : "0");
  }
  EXPECT_EQ(ListInode(), before);
}

TEST_F(MusicListTest, BlankLinesAndSurroundingBlanksAreDroppedAndWrittenBackWithout) {
  // Six lines give four rows: the empty line and the one of three spaces vanish, blanks and tabs
  // around a path go, and the last line counts without a line end.
  WriteList("  /music/a.mp3 \t\r\n\r\n   \r\n/music/b.mp3\r\nno-folder.wav\r\n\t/music/last.mid");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  EXPECT_EQ(editor.Files(), (Files{"/music/a.mp3", "/music/b.mp3", "no-folder.wav", "/music/last.mid"}));
  editor.Close(false, true);
  // No row was edited, but the cleaned rows no longer match the file's text, so closing rewrites
  // it and reports a change. Every row written ends in CR LF, the last one too.
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_EQ(List(), "/music/a.mp3\r\n/music/b.mp3\r\nno-folder.wav\r\n/music/last.mid\r\n");
}

TEST_F(MusicListTest, AFileAlreadyListedInAnotherCaseIsNotAddedAgain) {
  WriteList("/Music/Song.MP3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  // Paths are compared without regard to case, and the spelling already in the list stays. With
  // nothing added, no row gets selected.
  editor.Add({"/music/song.mp3"});
  EXPECT_EQ(editor.Files(), Files{"/Music/Song.MP3"});
  EXPECT_TRUE(editor.Selection().empty());
  editor.Close(false, true);
  EXPECT_FALSE(editor.m_bChanged);
  EXPECT_EQ(List(), "/Music/Song.MP3\r\n");
}

TEST_F(MusicListTest, SeveralFilesGoToTheTopInReverseOrder) {
  WriteList("/music/old.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  // Each file lands on row 0, above the one before it: 1, then 2 1, then 3 2 1 over the old row.
  // "/NEW/1.MP3" is dropped because the check also covers files added earlier in the same call.
  editor.Add({"/new/1.mp3", "/new/2.wav", "/NEW/1.MP3", "/new/3.mid"});
  EXPECT_EQ(editor.Files(), (Files{"/new/3.mid", "/new/2.wav", "/new/1.mp3", "/music/old.mp3"}));
  EXPECT_EQ(editor.Selection(), std::vector<int>{0});
  editor.Close(false, true);
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_EQ(List(), "/new/3.mid\r\n/new/2.wav\r\n/new/1.mp3\r\n/music/old.mp3\r\n");
}

TEST_F(MusicListTest, UpAndDownStopAtTheEndsAndMoveOnlyTheFirstSelected) {
  WriteList("/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  const Files original{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};

  editor.SetSelection({0});
  editor.Up();
  EXPECT_EQ(editor.Files(), original) << "the first row cannot go up";
  editor.SetSelection({2});
  editor.Down();
  EXPECT_EQ(editor.Files(), original) << "the last row cannot go down";
  // With nothing selected there is no row to move, and Up must leave the list alone.
  editor.SetSelection({});
  editor.Up();
  EXPECT_EQ(editor.Files(), original);

  // Only b, the lower of the two rows, moves, and the selection shrinks to it: b a c. The two
  // Downs then carry b along, through a b c to a c b.
  editor.SetSelection({1, 2});
  editor.Up();
  EXPECT_EQ(editor.Files(), (Files{"/m/b.mp3", "/m/a.mp3", "/m/c.mp3"}));
  EXPECT_EQ(editor.Selection(), std::vector<int>{0});
  editor.Down();
  editor.Down();
  EXPECT_EQ(editor.Files(), (Files{"/m/a.mp3", "/m/c.mp3", "/m/b.mp3"}));
  EXPECT_EQ(editor.Selection(), std::vector<int>{2});
  editor.Close(false, true);
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_EQ(List(), "/m/a.mp3\r\n/m/c.mp3\r\n/m/b.mp3\r\n");
}

TEST_F(MusicListTest, APathListedTwiceKeepsBothLinesWhenMoved) {
  WriteList("/m/a.mp3\r\n/m/b.mp3\r\n/M/A.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  editor.SetSelection({2});
  editor.Up();
  EXPECT_EQ(editor.Files(), (Files{"/m/a.mp3", "/M/A.mp3", "/m/b.mp3"}));
}

TEST_F(MusicListTest, RemovingEveryRowWritesAnEmptyList) {
  WriteList("/m/a.mp3\r\n/m/b.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  editor.SetSelection({0, 1});
  // The prompt's argument is the answer it gives; it also records each question, which is how the
  // single message for two rows is checked below.
  RecordingPrompt no(false);
  editor.Delete(no);
  EXPECT_EQ(editor.Files().size(), 2u) << "anything but Yes keeps the rows";
  RecordingPrompt yes(true);
  editor.Delete(yes);
  ASSERT_EQ(yes.messages.size(), 1u);
  EXPECT_EQ(yes.messages[0].text, "Are you sure you want to remove the selected item?");
  EXPECT_TRUE(editor.Files().empty());
  // -1 stands for no focused row once the list is empty.
  EXPECT_EQ(editor.Focused(), -1);
  editor.Close(false, true);
  EXPECT_TRUE(editor.m_bChanged);
  EXPECT_TRUE(home.ReadFile("music.txt").empty());
  struct stat info {};
  EXPECT_EQ(::stat(home.Path("music.txt").c_str(), &info), 0) << "the list exists, empty";
}

TEST_F(MusicListTest, DeletingSomeRowsKeepsTheOthersInOrder) {
  WriteList("/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  // Unsorted on purpose, and 7 lies past the last row, 3. Rows 1 and 3 must go as numbered before
  // the delete: taking b out first would shift d to row 2.
  editor.SetSelection({3, 1, 7});
  RecordingPrompt yes(true);
  editor.Delete(yes);
  EXPECT_EQ(editor.Files(), (Files{"/m/a.mp3", "/m/c.mp3"}));
  EXPECT_EQ(editor.Focused(), 0);
}

TEST_F(MusicListTest, AMissingListStartsEmptyAndStaysUnwrittenWhenNothingIsAdded) {
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  EXPECT_TRUE(editor.Files().empty());
  editor.Close(false, true);
  EXPECT_FALSE(editor.m_bChanged);
  struct stat info {};
  EXPECT_NE(::stat(home.Path("music.txt").c_str(), &info), 0);
}

TEST_F(MusicListTest, RowsShowThePathAndTheServersAddress) {
  const std::string longName(40, 'n');
  // The shown path is cut at 255 characters, here the slash and 254 letters. The alias is
  // "/bgmusic/" and the name after the last slash or backslash, cut at 30, so 9 characters of
  // prefix leave 21 of the name. A path without a folder gets no alias.
  struct Case {
    std::string path;
    std::string shownPath;
    std::string alias;
  } cases[] = {
      {"/music/song one.mp3", "/music/song one.mp3", "/bgmusic/song one.mp3"},
      {"C:\\Music\\a.wav", "C:\\Music\\a.wav", "/bgmusic/a.wav"},
      {"no-folder.wav", "no-folder.wav", ""},
      {"/m/" + longName, "/m/" + longName, ("/bgmusic/" + longName).substr(0, 30)},
      {"/" + std::string(300, 'p'), "/" + std::string(254, 'p'), ("/bgmusic/" + std::string(300, 'p')).substr(0, 30)},
  };
  for (const Case& c : cases) {
    MusicRow row = MakeMusicRow(c.path);
    EXPECT_EQ(row.path, c.shownPath);
    EXPECT_EQ(row.alias, c.alias) << c.path;
  }
}

TEST_F(MusicListTest, ALongPathIsWrittenBackWhole) {
  // 307 characters, more than the 255 a row shows: the cut is for display and must not reach the
  // file.
  const std::string path = "/" + std::string(300, 'p') + "/x.mp3";
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  editor.Add({path});
  editor.Close(false, true);
  EXPECT_EQ(List(), path + "\r\n");
}

TEST_F(MusicListTest, AChangeMadeMeanwhileElsewhereIsTakenInNotOverwritten) {
  WriteList("/music/a.mp3\r\n/music/b.mp3\r\n");
  CMusicListEditor editor(config, home.Path());
  editor.Open();
  editor.SetSelection({1});  // b

  // A command adds c at the top while the dialog is open.
  WriteList("/music/c.mp3\r\n/music/a.mp3\r\n/music/b.mp3\r\n");
  // b was row 1 when selected but is row 2 in the new file, so the selection has to follow the
  // path. Moving row 1 by number would have put a above c.
  editor.Up();  // b passes a, in the list as it now is
  EXPECT_EQ(editor.Files(), (Files{"/music/c.mp3", "/music/b.mp3", "/music/a.mp3"}));
  editor.Close(false, true);
  EXPECT_EQ(List(), "/music/c.mp3\r\n/music/b.mp3\r\n/music/a.mp3\r\n");

  // Changed after the dialog's last edit: closing keeps the other change.
  CMusicListEditor late(config, home.Path());
  late.Open();
  late.Add({"/music/d.mp3"});
  WriteList("/music/e.mp3\r\n");
  // Closing must not put the dialog's own rows back: d is gone, and the file holds just what the
  // other writer left.
  late.Close(false, true);
  EXPECT_EQ(List(), "/music/e.mp3\r\n");
  EXPECT_TRUE(late.m_bChanged) << "the gallery still reloads the list";
}

}  // namespace
}  // namespace velto
