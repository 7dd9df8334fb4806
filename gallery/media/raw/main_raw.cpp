// velto-raw: reads a camera's raw file from its stdin, a regular file, and
// writes what the server asked for to its stdout as one frame
// (gallery/media/RawFrame.h). The server runs it in a limited child process, so
// a file that makes LibRaw fault costs one thumbnail, never the server.
//
//   velto-raw picture ALLOWANCE < photo.dng   the preview, or the raw data
//                                             developed within ALLOWANCE bytes
//   velto-raw size < photo.dng                the developed picture's size
//
// Exit 0 with a frame, 1 for a file that is no raw one, 2 for a wrong call.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "gallery/media/RawFrame.h"
#include "gallery/media/raw/RawDevelop.h"

namespace {

bool WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(1, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool ReadSize(const char* text, std::size_t& value) {
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  return error == std::errc() && at == end;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velto;
  const bool picture = argc == 3 && std::strcmp(argv[1], "picture") == 0;
  const bool size = argc == 2 && std::strcmp(argv[1], "size") == 0;
  std::size_t allowance = 0;
  if ((!picture && !size) || (picture && !ReadSize(argv[2], allowance))) return 2;

  // Mapped, not read: the size asks for a few pages of the file only.
  struct stat facts {};
  if (::fstat(0, &facts) != 0 || !S_ISREG(facts.st_mode)) return 2;
  if (facts.st_size <= 0) return 1;
  const std::size_t length = static_cast<std::size_t>(facts.st_size);
  void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, 0, 0);
  if (mapped == MAP_FAILED) return 1;
  const auto* file = static_cast<const unsigned char*>(mapped);

  RawAnswer answer;
  const RawDevelopResult result = picture ? DevelopRaw(file, length, allowance, answer) : MeasureRaw(file, length, answer);
  ::munmap(mapped, length);
  if (result != RawDevelopResult::Answered) return 1;
  return WriteAll(RawFrame(answer)) ? 0 : 1;
}
