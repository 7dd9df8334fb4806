#include "gallery/media/RawPreview.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "gallery/media/PhotoFile.h"
#include "platform/AsciiCase.h"
#include "platform/ChildProcess.h"

namespace velto {

namespace {

// A half-size development of a 50-megapixel file takes about two seconds;
// a file that keeps LibRaw busy longer is one it will not finish.
constexpr int kHelperTimeMs = 10000;
// Beyond the file (mapped whole) and what the answer holds: LibRaw's own
// tables and buffers, the helper's libraries.
constexpr std::size_t kHelperBytes = std::size_t{256} << 20;
// JPEG's own limit on a side.
constexpr int kMostSide = 65535;
constexpr std::size_t kFrameHead = 4096;

}  // namespace

bool CRawHelper::Installed() const {
  if (!m_strProgram.empty() && ::access(m_strProgram.c_str(), X_OK) == 0) return true;
  if (!m_bMissingTold.exchange(true) && m_log)
    m_log("The raw photo helper " + (m_strProgram.empty() ? std::string(kRawHelperName) : m_strProgram) +
          " is missing: raw photos get no thumbnail and no pixel size.");
  return false;
}

RawResult CRawHelper::Run(const char* mode, const std::string& argument, int fd, std::size_t size,
                          std::size_t allowance, CChildGroup& children, RawAnswer& answer) const {
  if (fd < 0) return RawResult::Undecodable;
  if (!Installed()) return RawResult::NotNow;
  ChildLimits limits;
  limits.timeoutMs = kHelperTimeMs;
  limits.cpuSeconds = kHelperTimeMs / 1000 + 1;
  // The file is mapped, its preview copied twice on the way out.
  limits.memoryBytes = 3 * size + allowance + kHelperBytes;
  // A preview is a part of the file; a development, within the allowance.
  limits.outputBytes = size + allowance + kFrameHead;
  std::vector<std::string> argv = {m_strProgram, mode};
  if (!argument.empty()) argv.push_back(argument);
  const ChildRun run = children.Run(argv, limits, fd, ChildInput::Stdin);
  switch (run.result) {
    case ChildResult::Cancelled:
    case ChildResult::NotStarted:
      return RawResult::NotNow;
    case ChildResult::TimedOut:
    case ChildResult::Killed:
      return RawResult::Undecodable;
    case ChildResult::Exited:
      break;
  }
  if (run.exitCode != 0 || !ParseRawFrame(run.output, kMostSide, answer)) return RawResult::Undecodable;
  return RawResult::Answered;
}

RawResult CRawHelper::Picture(int fd, std::size_t size, std::size_t allowance, CChildGroup& children,
                              RawAnswer& answer) const {
  const RawResult result = Run("picture", std::to_string(allowance), fd, size, allowance, children, answer);
  if (result == RawResult::Answered && answer.kind == RawAnswer::Kind::Size) return RawResult::Undecodable;
  return result;
}

bool CRawHelper::PixelSize(const std::string& path, CChildGroup& children, int& width, int& height) const {
  // Opened here, without blocking, and only a regular file is handed on:
  // a FIFO named like a raw file holds nobody up.
  CPhotoFile file;
  if (file.Open(path) != PhotoRead::Read) return false;
  RawAnswer answer;
  if (Run("size", "", file.Descriptor(), static_cast<std::size_t>(file.Stamp().size), 0, children, answer) !=
          RawResult::Answered ||
      answer.kind != RawAnswer::Kind::Size)
    return false;
  width = answer.width;
  height = answer.height;
  return true;
}

bool IsRawName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  for (const char* raw : {"dng", "cr2", "cr3", "nef", "nrw", "arw", "orf", "rw2", "raf", "pef", "srw"}) {
    if (EqualsNoCase(extension, raw)) return true;
  }
  return false;
}

}  // namespace velto
