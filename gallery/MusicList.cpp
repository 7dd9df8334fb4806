/*
 * Loads the music list into memory and splits it into folder and name pairs for a visitor. The
 * visitor gets views into the list's text, so that text must outlive their use.
 */
#include "gallery/MusicList.h"

#include "platform/File.h"
#include "platform/FullPath.h"
#include "platform/Trim.h"

namespace velto {

std::string ReadMusicList(const std::string& home) {
  CFile file;
  if (!file.OpenForRead(JoinPath(home, "music.txt"))) return {};
  std::int64_t size = file.Size();
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::int64_t got = 0;
  // One read may give less than was asked; if the file ends early, the text is cut to what came.
  while (got < size) {
    std::int64_t n = file.Read(text.data() + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  text.resize(static_cast<std::size_t>(got));
  // The list is a text: a stray NUL ends it.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

void ForEachMusicEntry(std::string_view list,
                       const std::function<bool(std::string_view folder, std::string_view name)>& visit) {
  // A last line without CR LF is not visited.
  for (std::size_t end; (end = list.find("\r\n")) != std::string_view::npos; list.remove_prefix(end + 2)) {
    std::string_view entry = TrimBlanks(list.substr(0, end));
    std::size_t separator = entry.find_last_of("/\\");
    // Blank lines are skipped here too, as they hold no separator.
    if (separator == std::string_view::npos) continue;
    std::string_view folder = separator == 0 ? entry.substr(0, 1) : entry.substr(0, separator);
    if (!visit(folder, entry.substr(separator + 1))) return;
  }
}

}  // namespace velto
