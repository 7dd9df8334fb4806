#pragma once
// A camera raw file's picture and pixel size, asked of velto-raw, the
// helper program beside the server and the only one that runs LibRaw:
// LibRaw faults on damaged files, so it runs in a limited child process
// (platform/ChildProcess.h) that reads the file from the descriptor the
// server opened and checked. A crash or a hang costs one thumbnail, never
// the server.
//
//   CRawHelper raw(JoinPath(programFolder, kRawHelperName), log);
//   RawAnswer answer;
//   if (raw.Picture(file.Descriptor(), size, 0, children, answer) == RawResult::Answered) ...

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "gallery/media/RawFrame.h"
#include "platform/ChildProcess.h"

namespace velto {

inline constexpr const char* kRawHelperName = "velto-raw";

enum class RawResult {
  Answered,
  Undecodable,  // no raw file, or the helper crashed on it or ran out of time
  NotNow,       // no helper installed, no process to be had, or shutting down
};

class CRawHelper {
 public:
  // program: the helper's full path; log: where its absence is told, once.
  explicit CRawHelper(std::string program, std::function<void(const std::string&)> log = {})
      : m_strProgram(std::move(program)), m_log(std::move(log)) {}
  CRawHelper(const CRawHelper&) = delete;
  CRawHelper& operator=(const CRawHelper&) = delete;

  // The preview the camera embedded, else the raw data developed at half
  // size when that takes at most allowance bytes; past it, answer is Needs
  // with the bytes it would take. fd is a regular file of size bytes, open
  // for reading. The helper runs in children, its caller's group.
  RawResult Picture(int fd, std::size_t size, std::size_t allowance, CChildGroup& children, RawAnswer& answer) const;

  // The developed picture's pixel size, as the camera was held; false for
  // anything but a regular file the helper reads as a raw one.
  bool PixelSize(const std::string& path, CChildGroup& children, int& width, int& height) const;

  const std::string& Program() const { return m_strProgram; }

 private:
  bool Installed() const;
  RawResult Run(const char* mode, const std::string& argument, int fd, std::size_t size, std::size_t allowance,
                CChildGroup& children, RawAnswer& answer) const;

  std::string m_strProgram;
  std::function<void(const std::string&)> m_log;
  mutable std::atomic<bool> m_bMissingTold{false};
};

// dng, cr2, cr3, nef, nrw, arw, orf, rw2, raf, pef, srw.
bool IsRawName(std::string_view name);

}  // namespace velto
