// "music list | add | remove | move", through the music dialog's logic.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/commands/CommandHome.h"
#include "app/commands/Commands.h"
#include "app/dialogs/MusicListEditor.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

// Resolves file against the current directory and folds "." and ".." by text alone, without
// following links: in /home/a, "../b/x.mp3" becomes /home/b/x.mp3. On failure the name comes back
// unchanged.
std::string AbsolutePath(const std::string& file) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  return ec ? file : path.lexically_normal().string();
}

// The row of file in the list (its path as given or made absolute), or -1.
int RowOf(const CMusicListEditor& editor, const std::string& file) {
  const std::string absolute = AbsolutePath(file);
  const auto& files = editor.Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Both spellings are tried, so an entry stored in a form that normalising would alter is still
    // found when given literally. When two entries match, the first row wins.
    if (EqualsNoCase(files[i], file) || EqualsNoCase(files[i], absolute)) return static_cast<int>(i);
  }
  return -1;
}

// Close wants shuffle and repeat too; the values read at opening are handed back so that editing
// the list does not change them.
void Keep(CMusicListEditor& editor) { editor.Close(editor.ShuffleAtOpen(), editor.RepeatAtOpen()); }

}  // namespace

int RunMusicCommand(const std::vector<std::string>& words, CommandHome& home) {
  const std::string verb = words.size() > 1 ? words[1] : "";
  CMusicListEditor editor(home.config, home.home);
  editor.Open();

  if (verb == "list" && words.size() == 2) {
    for (const std::string& file : editor.Files()) std::printf("%s\n", file.c_str());
    return kCommandDone;
  }
  if (verb == "add" && words.size() >= 3) {
    // The paths are gathered first and added in one call, so a missing third file refuses the
    // command before the first two are added.
    std::vector<std::string> files;
    for (std::size_t i = 2; i < words.size(); ++i) {
      std::error_code ec;
      // As the file chooser gives them: files that are there, by full path.
      if (!std::filesystem::is_regular_file(words[i], ec))
        return CommandError(kCommandRefused, "no such music file: " + words[i]);
      files.push_back(AbsolutePath(words[i]));
    }
    editor.Add(files);
    Keep(editor);
    return kCommandDone;
  }
  if (verb == "remove" && words.size() >= 3) {
    // Every row is looked up before anything is deleted; deleting one by one would shift the later
    // rows and make their numbers wrong.
    std::vector<int> rows;
    for (std::size_t i = 2; i < words.size(); ++i) {
      int row = RowOf(editor, words[i]);
      if (row < 0) return CommandError(kCommandRefused, "not in the music list: " + words[i]);
      rows.push_back(row);
    }
    editor.SetSelection(rows);
    CTerminalPrompt prompt;
    editor.Delete(prompt);
    Keep(editor);
    return kCommandDone;
  }
  if (verb == "move" && words.size() == 4 && (words[3] == "up" || words[3] == "down")) {
    int row = RowOf(editor, words[2]);
    if (row < 0) return CommandError(kCommandRefused, "not in the music list: " + words[2]);
    editor.SetSelection({row});
    if (words[3] == "up")
      editor.Up();
    else
      editor.Down();
    Keep(editor);
    return kCommandDone;
  }
  // A refusal returns without Keep, as listing does.
  return CommandError(kCommandRefused, "music: unknown or incomplete command; see --help");
}

}  // namespace velto
