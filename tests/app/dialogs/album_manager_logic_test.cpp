// The album manager's rows, selection and what its closing reports.

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/AlbumManager.h"
#include "tests/app/dialogs/DialogLogicFixture.h"
#include "tests/app/dialogs/RecordingPrompt.h"

namespace velto {
namespace {

using test::RecordingPrompt;

// Tests the album manager's logic without a window, over three stored albums whose ids are album1
// to album3. Open fills the rows and puts the focus on row 0 with nothing selected; Select, Add,
// Edit and Delete then work on those rows; Close writes the media switch and settles m_bChanged,
// so the tests read that flag after Close. The manager does not open the editor itself: Add and
// Edit hand a CAlbumEditor to a runner function, which returns true if it was closed with OK.
// Catalogue, album list and config are the fixture's, so effects can be checked from outside.
class AlbumManagerTest : public test::DialogLogicTest {
 protected:
  void SetUp() override {
    DialogLogicTest::SetUp();
    AddAlbum("One", "/photos/one", "first");
    AddAlbum("Two", "/photos/two", "second");
    AddAlbum("Three", "/photos/three", "third");
    // Ids are made from the clock; albums added within one millisecond
    // would share one.
    test::Sql(home.Path("velto.mdb"), "UPDATE t_folder SET f_id = 'album' || rowid");
  }

  // Names come out in row order, so comparing them with a vector checks the order as well as the
  // content.
  std::vector<std::string> RowNames(const CAlbumManager& manager) {
    std::vector<std::string> names;
    for (const FolderRecord& row : manager.Rows()) names.emplace_back(row.f_alias);
    return names;
  }

  // An editor run that types into the editor and presses OK once; it
  // counts as closed with OK only when the editor accepted.
  static CAlbumManager::EditorRunner Typing(std::string folder, std::string name, std::string description) {
    // Captures by copy, because the runner is called after Typing has returned and its parameters
    // are gone. An empty folder or name means "leave what the editor loaded", while the
    // description is replaced in any case, even by an empty one.
    return [=](CAlbumEditor& editor) {
      if (!folder.empty()) editor.m_strFolder = folder;
      if (!name.empty()) editor.m_strAlias = name;
      editor.m_strDescript = description;
      RecordingPrompt prompt;
      return editor.OnOK(prompt) == CAlbumEditor::Outcome::Accepted;
    };
  }

  // The default tells a setting that was not written from one written as "0".
  std::string AlbumSetting() { return config.GetString("Options", "Album", "missing"); }
};

TEST_F(AlbumManagerTest, OpeningAndClosingWithoutAChangeReportsNone) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  EXPECT_EQ(RowNames(manager), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(manager.Focused(), 0);
  // -1 stands for no selection; the focus on row 0 does not count as one.
  EXPECT_EQ(manager.Selected(), -1);
  EXPECT_EQ(albumList.Count(), 3u) << "the fill reloads the album list cache";
  EXPECT_FALSE(manager.OnlyMediaFilesAtOpen());
  manager.Close(false);
  EXPECT_FALSE(manager.m_bChanged);
  EXPECT_EQ(AlbumSetting(), "0") << "the switch is written on every close";
}

TEST_F(AlbumManagerTest, TogglingTheCheckBoxAloneReportsAChange) {
  // Both passes share config, so the order matters. The switch starts off and the first pass turns
  // it on; the second opens with it on, hence !ticked, and turns it off again.
  for (bool ticked : {true, false}) {
    CAlbumManager manager(catalog, albumList, config, lastFolder);
    manager.Open();
    EXPECT_EQ(manager.OnlyMediaFilesAtOpen(), !ticked);
    manager.Close(ticked);
    EXPECT_TRUE(manager.m_bChanged);
    EXPECT_EQ(AlbumSetting(), ticked ? "1" : "0");
  }
}

TEST_F(AlbumManagerTest, AHandWrittenSwitchValueIsReplacedAndCounts) {
  config.WriteInt("Options", "Album", 2);  // reads as off
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  EXPECT_FALSE(manager.OnlyMediaFilesAtOpen());
  manager.Close(false);
  // The tick was off at opening and at closing, yet a change is reported: what counts is that the
  // stored value goes from 2 to 0.
  EXPECT_TRUE(manager.m_bChanged);
  EXPECT_EQ(AlbumSetting(), "0");
}

TEST_F(AlbumManagerTest, ADescriptionAloneIsNoChangeButANameOrFolderIs) {
  struct Case {
    const char* folder;
    const char* name;
    bool changed;
  } cases[] = {
      {"", "", false},     // description only
      {"", "TWO", false},  // the name in another case
      {"", "Deux", true},
      {"/photos/zwei", "", true},
  };
  // The cases build on one another in the same database. The name goes from Two to TWO to Deux,
  // and the last case changes only the folder, so the row ends as Deux in /photos/zwei.
  for (const Case& c : cases) {
    CAlbumManager manager(catalog, albumList, config, lastFolder);
    manager.Open();
    manager.Select(1);
    // The description differs from the stored one in each case, so the first two cases do store
    // something and still must not report a change.
    manager.Edit(Typing(c.folder, c.name, std::string("edited ") + c.name));
    EXPECT_EQ(manager.Selected(), 1);
    EXPECT_EQ(manager.Focused(), 1);
    EXPECT_EQ(std::string(manager.Rows()[1].f_descript), std::string("edited ") + c.name);
    manager.Close(false);
    EXPECT_EQ(manager.m_bChanged, c.changed) << c.folder << c.name;
  }
  EXPECT_EQ(StoredAlbums()[1], "Deux|/photos/zwei|edited ");
}

TEST_F(AlbumManagerTest, EditWithoutASelectionDoesNothing) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  bool shown = false;
  // The assignment is also the return value, so the runner would both leave a trace and claim OK.
  // With nothing selected it must not be called at all.
  manager.Edit([&](CAlbumEditor&) { return shown = true; });
  EXPECT_FALSE(shown);
}

TEST_F(AlbumManagerTest, AddKeepsTheSelectionAndListsTheNewAlbum) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  manager.Select(2);
  // The editor for a new album has no name or folder loaded, so both must be given here, unlike in
  // the edits above.
  manager.Add(Typing("/photos/four", "Four", "fourth"));
  EXPECT_EQ(RowNames(manager), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
  EXPECT_EQ(manager.Selected(), 2) << "the new album is not selected";
  EXPECT_EQ(manager.Focused(), 2);
  EXPECT_EQ(albumList.Count(), 4u);

  // A cancelled editor changes nothing.
  manager.Add([](CAlbumEditor&) { return false; });
  EXPECT_EQ(manager.Rows().size(), 4u);
  manager.Close(false);
  // The change reported here comes from the first Add; the cancelled one after it does not take it
  // back.
  EXPECT_TRUE(manager.m_bChanged);
  EXPECT_EQ(StoredAlbums().back(), "Four|/photos/four|fourth");
}

TEST_F(AlbumManagerTest, DeletingTheLastRowSelectsTheNewLastRow) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  manager.Select(2);
  RecordingPrompt yes(true);
  // Row 2 of three is removed, so index 2 no longer exists and the selection moves to 1, the new
  // last row.
  manager.Delete(yes);
  ASSERT_EQ(yes.messages.size(), 1u);
  EXPECT_EQ(yes.messages[0].icon, "question");
  EXPECT_EQ(yes.messages[0].text, "Are you sure you want to remove the selected item?");
  EXPECT_EQ(RowNames(manager), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(manager.Selected(), 1);
  EXPECT_EQ(manager.Focused(), 1);
  EXPECT_EQ(StoredAlbums().size(), 2u);

  // A middle row keeps its index; the last of all leaves nothing selected.
  manager.Select(0);
  // Row 0 of two goes and Two moves up into its place, so index 0 stays selected. The Delete after
  // it needs no new Select, and once the list is empty the selection falls back to -1.
  manager.Delete(yes);
  EXPECT_EQ(RowNames(manager), std::vector<std::string>{"Two"});
  EXPECT_EQ(manager.Selected(), 0);
  manager.Delete(yes);
  EXPECT_TRUE(manager.Rows().empty());
  EXPECT_EQ(manager.Selected(), -1);
  EXPECT_TRUE(StoredAlbums().empty());
  EXPECT_EQ(albumList.Count(), 0u);
  manager.Close(false);
  EXPECT_TRUE(manager.m_bChanged);
}

TEST_F(AlbumManagerTest, DeleteAnsweredNoOrWithoutSelectionRemovesNothing) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  RecordingPrompt no(false);
  manager.Delete(no);
  EXPECT_TRUE(no.messages.empty()) << "nothing selected: not even asked";
  manager.Select(0);
  manager.Delete(no);
  // The prompt is shared with the call made without a selection, so the one message belongs to
  // this Delete.
  EXPECT_EQ(no.messages.size(), 1u);
  EXPECT_EQ(StoredAlbums().size(), 3u);
  manager.Close(false);
  EXPECT_FALSE(manager.m_bChanged);
}

TEST_F(AlbumManagerTest, AnAlbumAlreadyGoneIsReloadedAway) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  manager.Select(1);
  std::string error;
  // Goes straight to the catalogue, past the manager, whose rows still list Two at this moment. A
  // result of 0 means it was removed.
  ASSERT_EQ(catalog.DeleteAlbum("Two", error), 0);  // by another copy, meanwhile
  RecordingPrompt yes(true);
  manager.Delete(yes);
  // The catalogue changed: the list is filled again first, and with the
  // selected album gone there is nothing left to ask about.
  EXPECT_TRUE(yes.messages.empty());
  EXPECT_EQ(manager.Selected(), -1);
  EXPECT_EQ(RowNames(manager), (std::vector<std::string>{"One", "Three"}));
}

TEST_F(AlbumManagerTest, AChangeMadeMeanwhileElsewhereIsTakenInBeforeAnEdit) {
  CAlbumManager manager(catalog, albumList, config, lastFolder);
  manager.Open();
  manager.Select(1);  // Two

  // A command, with a catalogue connection of its own, removes One and
  // describes Two anew while the dialog is open.
  test::Sql(home.Path("velto.mdb"), "DELETE FROM t_folder WHERE f_alias = 'One'");
  // Once One is gone, Two moves from row 1 to row 0. The selection has to follow the album and not
  // the index, or the edit below would open Three.
  test::Sql(home.Path("velto.mdb"), "UPDATE t_folder SET f_descript = 'from the command' WHERE f_alias = 'Two'");

  std::string shownDescription;
  manager.Edit([&](CAlbumEditor& editor) {
    shownDescription = editor.m_strDescript;
    // Only the name is typed. Folder and description are stored as the editor loaded them, so the
    // command's description survives only because the rows were refreshed before the editor was
    // filled.
    editor.m_strAlias = "Second";
    RecordingPrompt prompt;
    return editor.OnOK(prompt) == CAlbumEditor::Outcome::Accepted;
  });
  EXPECT_EQ(shownDescription, "from the command") << "the editor starts from the album as it now is";
  EXPECT_EQ(RowNames(manager), (std::vector<std::string>{"Second", "Three"})) << "One stays removed";
  EXPECT_EQ(StoredAlbums(),
            (std::vector<std::string>{"Second|/photos/two|from the command", "Three|/photos/three|third"}));
  // True would mean that the catalogue was changed by someone else since the last fill. The
  // manager's own store must not count, or each edit would cause another reload.
  EXPECT_FALSE(manager.RefreshIfChanged()) << "its own change is not news";
}

}  // namespace
}  // namespace velto
