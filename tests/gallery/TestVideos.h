#pragma once
// Real videos for the poster tests, made by Debian's ffmpeg from its own
// test sources.
//
//   ASSERT_TRUE(MakeVideo(dir.Path("a.mp4"), "testsrc=duration=2:size=320x240:rate=25", {"-c:v", "libx264"}));

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace velto::test {

inline bool HaveVideoTools() {
  return ::access("/usr/bin/ffmpeg", X_OK) == 0 && ::access("/usr/bin/ffprobe", X_OK) == 0;
}

// ffmpeg -f lavfi -i SOURCE [OUTPUT OPTIONS] PATH, quietly.
inline bool MakeVideo(const std::string& path, const std::string& source, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("file:" + path);  // a name that begins with "-" is no option
  ChildLimits limits;
  limits.timeoutMs = 120000;
  limits.memoryBytes = std::size_t{16} << 30;
  limits.cpuSeconds = 3600;
  limits.writesFiles = true;
  CChildGroup children;
  const ChildRun run = children.Run(argv, limits);
  return run.result == ChildResult::Exited && run.exitCode == 0;
}

// Two seconds of H.264 or VP9 test picture in the usual containers.
inline const std::vector<std::string>& H264() {
  static const std::vector<std::string> options = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
  return options;
}
inline const std::vector<std::string>& Vp9() {
  static const std::vector<std::string> options = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"};
  return options;
}

}  // namespace velto::test
