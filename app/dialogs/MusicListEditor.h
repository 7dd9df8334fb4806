#pragma once
// What the background music dialog does: the working list of music files,
// its selection, add, delete, up and down, and on close the rewrite of
// music.txt (only when the list changed) and the two switches.

#include <string>
#include <utility>
#include <vector>

namespace velto {

class CConfigFile;
class CPrompt;

struct MusicRow {
  std::string path;   // shown cut to 255 bytes
  std::string alias;  // "/bgmusic/" + the file's name, cut to 30 bytes
};

// The row texts for one entry of the list.
MusicRow MakeMusicRow(const std::string& path);

class CMusicListEditor {
 public:
  // home: the folder whose music.txt is edited.
  CMusicListEditor(CConfigFile& config, std::string home) : m_config(config), m_strHome(std::move(home)) {}
  virtual ~CMusicListEditor() = default;

  // Reads music.txt (its non-empty trimmed lines) and the two switches.
  void Open();
  // Rereads the list when music.txt changed since it was read (a command
  // or another window wrote it), keeping the same files selected; true
  // then. Every edit below starts with it, so none undoes such a change.
  bool RefreshIfChanged();
  // Each path not yet in the list (compared without regard to case) goes to
  // the top; row 0 is then selected.
  void Add(const std::vector<std::string>& paths);
  // Asks, then removes every selected row.
  void Delete(CPrompt& prompt);
  // Move the first selected row one place; nothing at the list's end.
  void Up();
  void Down();
  // Rewrites music.txt when the list differs from it, writes both switches.
  // A music.txt changed elsewhere since the last edit is left as it is.
  void Close(bool shuffle, bool repeat);

  const std::vector<std::string>& Files() const { return m_arrFiles; }
  std::vector<MusicRow> Rows() const;
  // Selected rows in ascending order.
  const std::vector<int>& Selection() const { return m_selection; }
  void SetSelection(std::vector<int> rows);
  int Focused() const { return m_nFocused; }
  bool ShuffleAtOpen() const { return m_bShuffleAtOpen; }
  bool RepeatAtOpen() const { return m_bRepeatAtOpen; }

  bool m_bShuffleAtOpen = false;
  bool m_bRepeatAtOpen = true;
  bool m_bChanged = false;

 private:
  void ReadList();
  void Move(int from, int to);
  std::string ListText() const;

  CConfigFile& m_config;
  std::string m_strHome;
  std::vector<std::string> m_arrFiles;
  std::string m_strReadText;  // music.txt as last read
  std::vector<int> m_selection;
  int m_nFocused = -1;
};

}  // namespace velto
