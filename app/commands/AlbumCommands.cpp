// "album list | add | edit | remove", through the album dialogs' logic.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/commands/CommandHome.h"
#include "app/commands/Commands.h"
#include "app/dialogs/AlbumEditor.h"
#include "app/dialogs/AlbumManager.h"
#include "app/dialogs/DialogTexts.h"

namespace velto {

namespace {

// An unset field means the option was not given, which differs from an empty value: edit leaves
// the former alone and writes the latter.
struct AlbumFields {
  std::optional<std::string> name;
  std::optional<std::string> folder;
  std::optional<std::string> description;
};

// "--name X", "--folder X", "--description X" from words[from...]; which
// of them the command allows; false with a message on anything else.
bool ParseFields(const std::vector<std::string>& words, std::size_t from, bool withNameAndFolder, AlbumFields& fields) {
  // Each round uses up an option and its value. For "album edit pics --name trip" it starts at 3,
  // reads the value at 4 and ends at 5. A repeated option keeps its last value, and a value may
  // itself begin with dashes.
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::optional<std::string>* field = nullptr;
    if (word == "--description") field = &fields.description;
    if (withNameAndFolder && word == "--name") field = &fields.name;
    if (withNameAndFolder && word == "--folder") field = &fields.folder;
    if (field == nullptr || i + 1 >= words.size()) {
      // An option the command does not allow leaves field null too, so "--name" after add is
      // reported as unknown.
      CommandError(kCommandRefused, field == nullptr ? "album: unknown argument: " + word : word + " needs a value");
      return false;
    }
    *field = words[++i];
  }
  return true;
}

// The folder as the folder browser would give it: absolute, and there.
bool CheckedFolder(std::string& folder) {
  std::error_code ec;
  // A relative folder is taken from the current directory of the command.
  std::filesystem::path path = std::filesystem::absolute(folder, ec);
  if (ec || !std::filesystem::is_directory(path, ec)) {
    char text[256];
    std::snprintf(text, sizeof text, kSpecifyValidText, "folder");
    std::fprintf(stderr, "%s\n", text);
    return false;
  }
  // Written back only once the checks have passed. With /data as current directory, "x/../pics/"
  // becomes "/data/pics/", and the loop below drops the last slash but leaves "/" itself whole.
  folder = path.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return true;
}

// Stands in for the dialog: the manager calls back with an editor, fill sets its fields, and OnOK
// judges them as if the button had been pressed. accepted starts false, so a manager that never
// calls back counts as refused.
int RunEditor(CAlbumManager& manager, const std::function<void(CAlbumEditor&)>& fill, bool adding) {
  CTerminalPrompt prompt;
  bool accepted = false;
  auto runEditor = [&](CAlbumEditor& editor) {
    fill(editor);
    accepted = editor.OnOK(prompt) == CAlbumEditor::Outcome::Accepted;
    return accepted;
  };
  if (adding)
    manager.Add(runEditor);
  else
    manager.Edit(runEditor);
  return accepted ? kCommandDone : kCommandRefused;
}

// The Edit and Delete calls that follow name no album, so the row must be selected first. The
// match is exact, including case. Callers take any nonzero result as failure, which relies on
// kCommandDone being 0.
int SelectAlbum(CAlbumManager& manager, const std::string& name) {
  const auto& rows = manager.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (name == rows[i].f_alias) {
      manager.Select(static_cast<int>(i));
      return kCommandDone;
    }
  }
  return CommandError(kCommandRefused, "there is no album named \"" + name + "\"");
}

}  // namespace

int RunAlbumCommand(const std::vector<std::string>& words, CommandHome& home) {
  const std::string verb = words.size() > 1 ? words[1] : "";
  std::string lastFolder;  // no folder browser runs here
  CAlbumManager manager(home.catalog, home.albums, home.config, lastFolder);
  // Must come before the verbs, which read, search and count the manager's rows.
  manager.Fill();

  if (verb == "list" && words.size() == 2) {
    for (const FolderRecord& row : manager.Rows())
      std::printf("%s\t%s\t%s\n", row.f_alias, row.f_directory, row.f_descript);
    return kCommandDone;
  }
  if (verb == "add" && words.size() >= 4) {
    AlbumFields fields;
    std::string folder = words[3];
    // Name and folder are words 2 and 3 here, so only the description may follow as an option.
    if (!ParseFields(words, 4, false, fields)) return kCommandRefused;
    if (!CheckedFolder(folder)) return kCommandRefused;
    return RunEditor(
        manager,
        [&](CAlbumEditor& editor) {
          editor.m_strAlias = words[2];
          editor.m_strFolder = folder;
          editor.m_strDescript = fields.description.value_or("");
        },
        true);
  }
  if (verb == "edit" && words.size() >= 3) {
    AlbumFields fields;
    if (!ParseFields(words, 3, true, fields)) return kCommandRefused;
    // Rewrites the folder in place, so the editor below receives the absolute path.
    if (fields.folder && !CheckedFolder(*fields.folder)) return kCommandRefused;
    if (int found = SelectAlbum(manager, words[2])) return found;
    return RunEditor(
        manager,
        [&](CAlbumEditor& editor) {
          // Only the options given are assigned; the editor keeps its other values.
          if (fields.name) editor.m_strAlias = *fields.name;
          if (fields.folder) editor.m_strFolder = *fields.folder;
          if (fields.description) editor.m_strDescript = *fields.description;
        },
        false);
  }
  if (verb == "remove" && words.size() == 3) {
    if (int found = SelectAlbum(manager, words[2])) return found;
    CTerminalPrompt prompt;
    // Success is judged by the row count: a deletion that leaves as many rows as before is
    // reported as failed, even if the prompt refused nothing.
    const std::size_t before = manager.Rows().size();
    manager.Delete(prompt);
    if (prompt.Refused() || manager.Rows().size() == before) return kCommandFailed;
    return kCommandDone;
  }
  // A known verb with the wrong number of words ends here too, such as "album remove" without a
  // name.
  return CommandError(kCommandRefused, "album: unknown or incomplete command; see --help");
}

}  // namespace velto
