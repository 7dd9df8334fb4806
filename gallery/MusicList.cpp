#include "gallery/MusicList.h"

#include "platform/File.h"
#include "platform/Home.h"

namespace velto {

std::string ReadMusicList() {
  CFile file;
  if (!file.OpenForRead(ProgramPath("music.txt"))) return {};
  std::int64_t size = file.Size();
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::int64_t got = 0;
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

}  // namespace velto
