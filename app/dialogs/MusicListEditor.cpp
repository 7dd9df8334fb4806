/*
 * Edits the background music list in memory and writes it back when the dialog closes. ReadList
 * keeps the file's text in m_strReadText, and later reads are compared with it to notice changes
 * made elsewhere. Each command starts with RefreshIfChanged and then changes m_arrFiles, the
 * selection and the focus together. Close writes only if the file still holds the text last read.
 * The selection is kept sorted, without duplicates and within the list, and Delete, Up and Down
 * rely on that.
 */
#include "app/dialogs/MusicListEditor.h"

#include <algorithm>

#include "app/dialogs/DialogTexts.h"
#include "app/dialogs/Prompt.h"
#include "catalogue/FolderRecord.h"
#include "gallery/MusicList.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/ConfigFile.h"
#include "platform/FullPath.h"
#include "platform/Settings.h"
#include "platform/Trim.h"

namespace velto {

namespace {

constexpr std::size_t kPathShown = 255;
constexpr std::size_t kAliasShown = 30;
constexpr char kMusicListName[] = "music.txt";

}  // namespace

// Both cuts affect only what is shown; m_arrFiles keeps the full path, and that is what gets
// written. "D:\music\a.mp3" gets the alias "/bgmusic/a.mp3". The prefix takes 9 of the 30 allowed,
// which leaves 21 for the file name. A path without a separator has an empty alias.
MusicRow MakeMusicRow(const std::string& path) {
  MusicRow row;
  row.path = CutUtf8(path, kPathShown);
  std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) row.alias = CutUtf8("/bgmusic/" + path.substr(separator + 1), kAliasShown);
  return row;
}

void CMusicListEditor::ReadList() {
  m_arrFiles.clear();
  // Unlike the playlist, a last line without CR LF and a line without a
  // separator count as entries here, so the dialog shows all it will keep.
  m_strReadText = ReadMusicList(m_strHome);
  // The view points into m_strReadText, which must stay unchanged during the loop. The text
  // "a\r\n\r\nb" gives "a" and "b": the blank line is skipped, and for the last one find returns
  // npos, so substr takes the rest and the loop ends.
  std::string_view text = m_strReadText;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    std::string_view line = TrimBlanks(text.substr(0, end));
    if (!line.empty()) m_arrFiles.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
}

void CMusicListEditor::Open() {
  ReadList();
  m_selection.clear();
  m_nFocused = m_arrFiles.empty() ? -1 : 0;
  CSettings settings(m_config);
  m_bShuffleAtOpen = settings.Shuffle();
  m_bRepeatAtOpen = settings.Repeat();
}

// ReadList replaces m_arrFiles, so additions, deletions and moves not yet written give way to the
// file's new content. The selected paths are copied out first because their row numbers mean
// nothing in the new list.
bool CMusicListEditor::RefreshIfChanged() {
  if (ReadMusicList(m_strHome) == m_strReadText) return false;
  // The same files stay selected, wherever the other change put them.
  std::vector<std::string> selected;
  for (int row : m_selection) selected.push_back(m_arrFiles[row]);
  ReadList();
  std::vector<int> rows;
  for (int row = 0; row < static_cast<int>(m_arrFiles.size()); ++row) {
    if (std::find(selected.begin(), selected.end(), m_arrFiles[row]) != selected.end()) rows.push_back(row);
  }
  m_selection.clear();
  m_nFocused = m_arrFiles.empty() ? -1 : 0;
  SetSelection(std::move(rows));
  return true;
}

std::vector<MusicRow> CMusicListEditor::Rows() const {
  std::vector<MusicRow> rows;
  rows.reserve(m_arrFiles.size());
  for (const std::string& path : m_arrFiles) rows.push_back(MakeMusicRow(path));
  return rows;
}

// Sorting serves the binary search in Delete and makes front the topmost selected row for Up and
// Down. With five files, {3, 1, 3, 9} becomes {1, 3} and the focus goes to 1. An empty selection
// leaves the focus where it was.
void CMusicListEditor::SetSelection(std::vector<int> rows) {
  std::erase_if(rows, [this](int row) { return row < 0 || row >= static_cast<int>(m_arrFiles.size()); });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  m_selection = std::move(rows);
  if (!m_selection.empty()) m_nFocused = m_selection.front();
}

void CMusicListEditor::Add(const std::vector<std::string>& paths) {
  RefreshIfChanged();
  bool added = false;
  for (const std::string& path : paths) {
    bool known = std::any_of(m_arrFiles.begin(), m_arrFiles.end(),
                             [&path](const std::string& file) { return EqualsNoCase(file, path); });
    if (known || path.empty()) continue;
    // Each path goes to the front, so adding a and then b to a list holding x gives b, a, x. The
    // check above also sees paths added earlier in the same call, so one chosen twice goes in
    // once.
    m_arrFiles.insert(m_arrFiles.begin(), path);
    added = true;
  }
  if (added) {
    m_selection = {0};
    m_nFocused = 0;
  }
}

void CMusicListEditor::Delete(CPrompt& prompt) {
  RefreshIfChanged();
  if (m_selection.empty()) return;
  if (!prompt.AskYesNo(kRemoveSelectedText)) return;
  std::vector<std::string> kept;
  for (int row = 0; row < static_cast<int>(m_arrFiles.size()); ++row) {
    if (!std::binary_search(m_selection.begin(), m_selection.end(), row)) kept.push_back(m_arrFiles[row]);
  }
  m_arrFiles = std::move(kept);
  m_selection.clear();
  m_nFocused = m_arrFiles.empty() ? -1 : 0;
}

// The target index counts after the removal: moving from 2 to 1 turns a, b, c into a, c, b. Both
// indexes must be valid rows, which Up and Down check before calling.
void CMusicListEditor::Move(int from, int to) {
  // By position: a path listed twice keeps both of its lines.
  std::string path = m_arrFiles[from];
  m_arrFiles.erase(m_arrFiles.begin() + from);
  m_arrFiles.insert(m_arrFiles.begin() + to, std::move(path));
  m_selection = {to};
  m_nFocused = to;
}

void CMusicListEditor::Up() {
  RefreshIfChanged();
  // Only the topmost selected row moves, and Move then leaves it as the whole selection.
  if (m_selection.empty() || m_selection.front() == 0) return;
  Move(m_selection.front(), m_selection.front() - 1);
}

void CMusicListEditor::Down() {
  RefreshIfChanged();
  if (m_selection.empty() || m_selection.front() + 1 >= static_cast<int>(m_arrFiles.size())) return;
  Move(m_selection.front(), m_selection.front() + 1);
}

std::string CMusicListEditor::ListText() const {
  std::string text;
  for (const std::string& path : m_arrFiles) text += path + "\r\n";
  return text;
}

// The text is built in the form ReadList accepts, with CR LF after every path. A file holding
// "a\r\nb" therefore differs from "a\r\nb\r\n" and is rewritten even when the user changed
// nothing.
void CMusicListEditor::Close(bool shuffle, bool repeat) {
  const std::string text = ListText();
  const std::string onDisk = ReadMusicList(m_strHome);
  if (onDisk != m_strReadText) {
    // Changed elsewhere (a command, another window) after this list was
    // read: that change is kept, not overwritten with an older list.
    m_bChanged = true;
  } else if (!EqualsNoCase(text, onDisk)) {
    // Replaced whole, so the server's threads read the old list or the new
    // one, never a part. A failed write loses the change silently.
    ReplaceFileAtomically(JoinPath(m_strHome, kMusicListName), text);
    m_bChanged = true;
  }
  CSettings settings(m_config);
  const bool shuffleChanged = settings.SetShuffle(shuffle).changed;
  const bool repeatChanged = settings.SetRepeat(repeat).changed;
  // Both setters have already run at this point; calling them inside the condition would skip
  // storing Repeat whenever Shuffle had changed.
  if (shuffleChanged || repeatChanged) m_bChanged = true;
}

}  // namespace velto
