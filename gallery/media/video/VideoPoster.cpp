#include "gallery/media/video/VideoPoster.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ChildProcess.h"

namespace velto {

namespace {

constexpr const char* kProbe = "/usr/bin/ffprobe";
constexpr const char* kDecoder = "/usr/bin/ffmpeg";

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

ChildLimits LimitsUntil(std::int64_t deadline, std::size_t output) {
  ChildLimits limits;
  limits.timeoutMs = static_cast<int>(std::max<std::int64_t>(1, deadline - NowMs()));
  limits.memoryBytes = kVideoHelperMemory;
  limits.cpuSeconds = std::max(1, (limits.timeoutMs + 999) / 1000 + 1);
  limits.outputBytes = output;
  return limits;
}

// The helpers read the caller's open descriptor, handed on as their
// descriptor 3: the video's name never reaches their command line, where
// one beginning with "-" would read as an option, and a file swapped in
// under the name meanwhile is never read. "file:" keeps the address from
// naming any other protocol, and only files may be opened at all.
constexpr const char* kInput = "file:/dev/fd/3";

FrameResult Failed(const ChildRun& run) {
  switch (run.result) {
    case ChildResult::TimedOut:
      return FrameResult::TimedOut;
    case ChildResult::Cancelled:
    case ChildResult::NotStarted:
      return FrameResult::NotNow;
    case ChildResult::Exited:
    case ChildResult::Killed:
      break;
  }
  return FrameResult::Undecodable;
}

// The duration in milliseconds, -1 when unknown; false when the probe
// itself failed.
FrameResult ProbeDuration(int fd, const char* demuxer, CChildGroup& children, std::int64_t deadline,
                          std::int64_t& durationMs) {
  const ChildRun run =
      children.Run({kProbe, "-v", "error", "-protocol_whitelist", "file", "-f", demuxer, "-show_entries",
                    "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", kInput},
                   LimitsUntil(deadline, 4096), fd);
  if (run.result != ChildResult::Exited) return Failed(run);
  if (run.exitCode != 0) return FrameResult::Undecodable;
  char* end = nullptr;
  const double seconds = std::strtod(run.output.c_str(), &end);
  durationMs =
      end != run.output.c_str() && seconds > 0 && seconds < 1e9 ? static_cast<std::int64_t>(seconds * 1000) : -1;
  return FrameResult::Grabbed;
}

// keyOnly decodes the key frame at or before the time and no other: a
// single frame's work, where decoding on to the exact time would cost up
// to a whole group of frames (0.8 s against 0.24 s for a 4K H.264 poster).
FrameResult GrabAt(int fd, const char* demuxer, std::int64_t atMs, bool keyOnly, int bound, CChildGroup& children,
                   std::int64_t deadline, VideoFrame& frame) {
  char at[32];
  std::snprintf(at, sizeof at, "%lld.%03lld", static_cast<long long>(atMs / 1000), static_cast<long long>(atMs % 1000));
  const std::string side = std::to_string(bound);
  const std::string scale = "scale='trunc(iw*sar)':ih,setsar=1,scale='min(" + side + ",iw)':'min(" + side +
                            ",ih)':force_original_aspect_ratio=decrease:flags=bicubic";
  const std::size_t most = static_cast<std::size_t>(bound) * bound * 3 + 64;
  std::vector<std::string> argv = {kDecoder, "-nostdin", "-v", "error",           "-protocol_whitelist",
                                   "file",   "-threads", "1",  "-filter_threads", "1"};
  if (keyOnly) argv.insert(argv.end(), {"-skip_frame", "nokey", "-noaccurate_seek"});
  argv.insert(argv.end(),
              {"-f",  demuxer, "-ss", at,         "-i",    kInput, "-map", "0:v:0", "-frames:v",  "1",     "-an", "-sn",
               "-dn", "-vf",   scale, "-pix_fmt", "rgb24", "-c:v", "ppm",  "-f",    "image2pipe", "pipe:1"});
  const ChildRun run = children.Run(argv, LimitsUntil(deadline, most), fd);
  if (run.result != ChildResult::Exited) return Failed(run);
  if (run.exitCode != 0 || !ParsePpm(run.output, bound, frame)) return FrameResult::Undecodable;
  return FrameResult::Grabbed;
}

bool ReadNumber(const std::string& text, std::size_t& at, long& value) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  const std::size_t first = at;
  value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - first < 6) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > first && at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
}

}  // namespace

bool ParsePpm(const std::string& ppm, int bound, VideoFrame& frame) {
  if (ppm.size() < 3 || ppm[0] != 'P' || ppm[1] != '6') return false;
  std::size_t at = 2;
  long width = 0, height = 0, maximum = 0;
  if (!ReadNumber(ppm, at, width) || !ReadNumber(ppm, at, height) || !ReadNumber(ppm, at, maximum)) return false;
  if (width < 1 || height < 1 || width > bound || height > bound || maximum != 255) return false;
  ++at;  // the one white space character before the samples
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (ppm.size() - at != bytes) return false;
  frame.width = static_cast<int>(width);
  frame.height = static_cast<int>(height);
  frame.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end());
  return true;
}

FrameResult GrabPosterFrame(int fd, VideoContainer container, int bound, const VideoHelperRun& helpers,
                            VideoFrame& frame) {
  const char* demuxer = DemuxerName(container);
  if (!*demuxer || bound < 1 || fd < 0) return FrameResult::Undecodable;
  if (::access(kProbe, X_OK) != 0 || ::access(kDecoder, X_OK) != 0) return FrameResult::NotNow;
  const std::int64_t deadline = NowMs() + std::max(1, helpers.timeLimitMs);
  std::int64_t duration = -1;
  FrameResult result = ProbeDuration(fd, demuxer, helpers.children, deadline, duration);
  if (result != FrameResult::Grabbed) return result;
  frame.durationMs = duration;
  // A tenth of the way in passes the black or title of the first frames.
  result = GrabAt(fd, demuxer, duration > 0 ? duration / 10 : 0, true, bound, helpers.children, deadline, frame);
  // A stream without key frames (intra refresh), or one too short to seek
  // in: its first frame, decoded whole.
  if (result == FrameResult::Undecodable)
    result = GrabAt(fd, demuxer, 0, false, bound, helpers.children, deadline, frame);
  return result;
}

}  // namespace velto
