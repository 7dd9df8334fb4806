// The album editor's checks and what they leave in the catalogue.

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/AlbumEditor.h"
#include "tests/app/dialogs/DialogLogicFixture.h"
#include "tests/app/dialogs/RecordingPrompt.h"

namespace velto {
namespace {

using test::RecordingPrompt;

// Tests the album editor's logic without any window: a test fills the public fields, calls OnOK
// with a prompt that records messages, and compares the outcome, the message, the field to focus
// and the stored rows. OnOK checks the folder first and then the name, and after that the
// catalogue may still refuse. Stay keeps the dialog open, Accepted means the album was stored, and
// Cancelled closes it with nothing stored. FolderChosen is the other way in; it sets the folder,
// may propose a name, and updates the lastFolder that editors share.
constexpr const char* kCanNotInclude = "Album Name can not include: \\ / : * ? < > \" ' | # , ; &";

class AlbumEditorTest : public test::DialogLogicTest {};

TEST_F(AlbumEditorTest, RefusedTextsKeepTheDialogOpenAndTheCatalogueEmpty) {
  struct Case {
    const char* folder;
    std::string name;
    const char* message;
    AlbumField focus;
  } cases[] = {
      {"/photos/a", std::string(31, 'n'), "Album Name max length limited is 30 .", AlbumField::Name},
      {"/photos/a", "     ", "Please specify a valid album name.", AlbumField::Name},
      {"/photos/a", "", "Please specify a valid album name.", AlbumField::Name},
      {"/photos/a", "Tom & Jerry", kCanNotInclude, AlbumField::Name},
      {"/photos/a", "C:", kCanNotInclude, AlbumField::Name},
      {"/photos/a", "a/b", kCanNotInclude, AlbumField::Name},
      // The folder is checked first.
      {"  ", "", "Please specify a valid folder.", AlbumField::Folder},
      {"", "Trip", "Please specify a valid folder.", AlbumField::Folder},
      {"/", std::string(255, 'f'), "Album Name max length limited is 30 .", AlbumField::Name},
  };
  // In the table, 31 letters are one over the limit, and five blanks trim down to nothing, so they
  // get the same message as an empty name. The last row pairs the shortest absolute folder with a
  // 255-letter name: the folder passes and the name is what gets refused.
  for (const Case& c : cases) {
    // A new editor and a new prompt for each case, so neither the focus field nor a message can
    // carry over from the one before.
    CAlbumEditor editor(catalog, lastFolder);
    editor.m_strFolder = c.folder;
    editor.m_strAlias = c.name;
    RecordingPrompt prompt;
    EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Stay) << c.name;
    ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
    EXPECT_EQ(prompt.messages[0].icon, "information");
    EXPECT_EQ(prompt.messages[0].text, c.message) << c.name;
    EXPECT_EQ(editor.FocusField(), c.focus) << c.name;
    EXPECT_EQ(editor.m_strAlias, c.name) << "the field keeps what was typed";
  }
  EXPECT_TRUE(StoredAlbums().empty());
}

TEST_F(AlbumEditorTest, FolderLongerThan255IsRefused) {
  CAlbumEditor editor(catalog, lastFolder);
  // The slash and 255 letters make 256, one more than allowed. The name is valid, so only the
  // folder can cause the refusal.
  editor.m_strFolder = "/" + std::string(255, 'f');
  editor.m_strAlias = "Trip";
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Stay);
  ASSERT_EQ(prompt.messages.size(), 1u);
  EXPECT_EQ(prompt.messages[0].text, "Folder max length limited is 255 .");
  EXPECT_EQ(editor.FocusField(), AlbumField::Folder);
}

TEST_F(AlbumEditorTest, ThirtyCharactersFollowedBySpacesAreStoredWithoutThem) {
  const std::string thirty(30, 'x');
  CAlbumEditor editor(catalog, lastFolder);
  editor.m_strFolder = "/photos/long";
  editor.m_strAlias = thirty + "   ";
  // Only the name is trimmed: 33 characters go in and 30 are stored, while the description keeps
  // its blank at the end.
  editor.m_strDescript = "kept as typed ";
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Accepted);
  EXPECT_TRUE(prompt.messages.empty());
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{thirty + "|/photos/long|kept as typed "});
}

TEST_F(AlbumEditorTest, LengthCountsBytesSoTheAlbumListNeverCutsAName) {
  // Sixteen two-byte letters: 16 characters, 32 bytes, more than a
  // record's name field holds.
  std::string name;
  // Each pass appends one letter as two UTF-8 bytes. With a limit of 30 bytes, fifteen such
  // letters would just fit and the sixteenth goes over.
  for (int i = 0; i < 16; ++i) name += "\xc3\xa9";
  CAlbumEditor editor(catalog, lastFolder);
  editor.m_strFolder = "/photos/e";
  editor.m_strAlias = name;
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Stay);
  EXPECT_TRUE(StoredAlbums().empty());
}

TEST_F(AlbumEditorTest, ANameTakenInAnotherCaseShowsTheCatalogueTextAndStaysOpen) {
  AddAlbum("Trip", "/photos/trip");
  CAlbumEditor editor(catalog, lastFolder);
  editor.m_strFolder = "/photos/other";
  // The folder differs from the stored album's, so the name alone clashes, and it does so
  // regardless of case.
  editor.m_strAlias = "TRIP";
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Stay);
  ASSERT_EQ(prompt.messages.size(), 1u);
  // The editor's own checks use the information icon. This refusal passed them and came back from
  // the catalogue, so it is shown as an error with the catalogue's text.
  EXPECT_EQ(prompt.messages[0].icon, "error");
  EXPECT_EQ(prompt.messages[0].text, "The album name already exist.");
  EXPECT_EQ(editor.FocusField(), AlbumField::Name);
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{"Trip|/photos/trip|"});
}

TEST_F(AlbumEditorTest, EditingChangesTheAlbumWithThatIdOnly) {
  AddAlbum("Trip", "/photos/trip", "old");
  AddAlbum("Home", "/photos/home");
  // Ids are made from the clock: two made in one millisecond are equal.
  test::Sql(home.Path("velto.mdb"), "UPDATE t_folder SET f_id = 'album' || rowid");
  CAlbumEditor editor(catalog, lastFolder);
  // An id makes OnOK change that album; with the id left empty, as in the tests above, it adds a
  // new one. "album1" is the first row, Trip.
  editor.m_strId = "album1";
  editor.m_strFolder = "/photos/trip2";
  editor.m_strAlias = "trip";  // its own name in another case is no clash
  editor.m_strDescript = "new";
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Accepted);
  EXPECT_EQ(StoredAlbums(), (std::vector<std::string>{"trip|/photos/trip2|new", "Home|/photos/home|"}));

  // An album removed meanwhile: no text from the catalogue, the editor closes.
  CAlbumEditor gone(catalog, lastFolder);
  gone.m_strId = "no-such-id";
  gone.m_strFolder = "/x";
  gone.m_strAlias = "Gone";
  // Stay would be no use here, since no other text in the fields could bring the album back.
  EXPECT_EQ(gone.OnOK(prompt), CAlbumEditor::Outcome::Cancelled);
  // Both OnOK calls share this prompt, so this covers the successful edit as well.
  EXPECT_TRUE(prompt.messages.empty());
}

// "/view/" is the phone gallery's: a new album of that name would hide it.
// One already named so keeps its name while it is edited.
TEST_F(AlbumEditorTest, TheNameViewIsRefusedUnlessTheAlbumHasItAlready) {
  const char* kTaken =
      "The album name \"view\" is taken by the gallery for phones (/view/). Please choose another name.";
  // The three spellings show that the comparison ignores case and comes after trimming: "VIEW  "
  // counts as "view".
  for (const char* name : {"view", "View", "VIEW  "}) {
    CAlbumEditor editor(catalog, lastFolder);
    editor.m_strFolder = "/photos/v";
    editor.m_strAlias = name;
    RecordingPrompt prompt;
    EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Stay) << name;
    ASSERT_EQ(prompt.messages.size(), 1u) << name;
    EXPECT_EQ(prompt.messages[0].text, kTaken);
    EXPECT_EQ(editor.FocusField(), AlbumField::Name);
  }
  EXPECT_TRUE(StoredAlbums().empty());

  // AddAlbum does not go through the editor, so its refusal does not apply and the reserved name
  // can be in the catalogue before the edit starts.
  AddAlbum("view", "/photos/old");
  AddAlbum("Trip", "/photos/trip");
  test::Sql(home.Path("velto.mdb"), "UPDATE t_folder SET f_id = 'album' || rowid");
  CAlbumEditor keeps(catalog, lastFolder);
  // The id belongs to the album that is already called "view", so keeping that name while changing
  // the description is accepted.
  keeps.m_strId = "album1";
  keeps.m_strFolder = "/photos/old";
  keeps.m_strAlias = "view";
  keeps.m_strDescript = "still here";
  RecordingPrompt prompt;
  EXPECT_EQ(keeps.OnOK(prompt), CAlbumEditor::Outcome::Accepted);
  CAlbumEditor renamed(catalog, lastFolder);
  // This id is Trip's. Having some album with the reserved name does not open it to others, and
  // Trip stays as it was.
  renamed.m_strId = "album2";
  renamed.m_strFolder = "/photos/trip";
  renamed.m_strAlias = "view";
  EXPECT_EQ(renamed.OnOK(prompt), CAlbumEditor::Outcome::Stay);
  EXPECT_EQ(StoredAlbums(), (std::vector<std::string>{"view|/photos/old|still here", "Trip|/photos/trip|"}));
}

TEST_F(AlbumEditorTest, AChosenFolderProposesItsNameWhenNoneWasTyped) {
  struct Case {
    const char* path;
    const char* proposed;
  } cases[] = {
      {"C:\\", "C"},
      {"D:", "D"},
      {"C:\\Photos\\Summer", "Summer"},
      {"/home/me/Pictures/Trip 2025", "Trip 2025"},
      {"/media/me/CARD", "CARD"},
      {"/", ""},
  };
  // The proposal is the last part of the path: "Summer" from "C:\Photos\Summer". A drive root has
  // no such part, so its letter is used without the colon, which the name check would refuse. For
  // "/" nothing is left and the name stays empty.
  for (const Case& c : cases) {
    CAlbumEditor editor(catalog, lastFolder);
    editor.FolderChosen(c.path);
    EXPECT_EQ(editor.m_strAlias, c.proposed) << c.path;
    EXPECT_EQ(editor.m_strFolder, c.path);
    // The editor holds the caller's lastFolder and not a copy, so the choice is visible here at
    // once, before any OK.
    EXPECT_EQ(lastFolder, c.path) << "the next browser starts here";
  }

  CAlbumEditor typed(catalog, lastFolder);
  // A name that is already there wins over the proposal; only the folder changes.
  typed.m_strAlias = "Mine";
  typed.FolderChosen("/photos/Other");
  EXPECT_EQ(typed.m_strAlias, "Mine");
  EXPECT_EQ(typed.m_strFolder, "/photos/Other");
}

TEST_F(AlbumEditorTest, TheRootOfDriveCNamesTheAlbumC) {
  CAlbumEditor editor(catalog, lastFolder);
  // The proposed "C" goes straight through OnOK, whereas "C:" is refused above. The folder keeps
  // its colon and backslash, because the character rule applies to names only.
  editor.FolderChosen("C:\\");
  RecordingPrompt prompt;
  EXPECT_EQ(editor.OnOK(prompt), CAlbumEditor::Outcome::Accepted);
  EXPECT_EQ(StoredAlbums(), std::vector<std::string>{"C|C:\\|"});
}

}  // namespace
}  // namespace velto
