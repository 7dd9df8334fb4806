/*
 * Finds out which codecs a video's streams use and whether they suit playing as MP4.
 * ProbeVideoStreams runs ffprobe as a limited child process on the caller's descriptor, and
 * ParseStreamLines sorts its output into video and audio names. PlaysAsMp4 then judges those lists
 * without touching the file.
 */
#include "gallery/media/video/VideoCodecs.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "gallery/media/video/VideoPoster.h"
#include "platform/ChildProcess.h"

namespace velto {

namespace {

constexpr const char* kProbe = "/usr/bin/ffprobe";
// The helper reads the caller's descriptor, handed on as its descriptor 3,
// as the poster's helpers do: no name on its command line, files only.
constexpr const char* kInput = "file:/dev/fd/3";

bool OneOf(const std::string& codec, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), codec) != names.end();
}

}  // namespace

// Expects one stream a line, codec name first: "h264,video" adds h264 to the video list. Lines
// without a comma, and types other than video and audio, are passed over.
VideoStreams ParseStreamLines(const std::string& lines) {
  VideoStreams streams;
  std::string_view rest(lines);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ',')) line.remove_suffix(1);
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    const std::string name(line.substr(0, comma));
    const std::string_view type = line.substr(comma + 1);
    if (type == "video") streams.video.push_back(name);
    if (type == "audio") streams.audio.push_back(name);
  }
  return streams;
}

bool ProbeVideoStreams(int fd, VideoContainer container, const VideoHelperRun& helpers, VideoStreams& streams) {
  const char* demuxer = DemuxerName(container);
  // An empty demuxer name means that the container cannot be probed.
  if (!*demuxer || fd < 0 || ::access(kProbe, X_OK) != 0) return false;
  ChildLimits limits;
  limits.timeoutMs = std::max(1, helpers.timeLimitMs);
  limits.memoryBytes = kVideoHelperMemory;
  // The time limit rounded up to whole seconds, plus one: 1500 ms gives 3 seconds of CPU time.
  limits.cpuSeconds = std::max(1, (limits.timeoutMs + 999) / 1000 + 1);
  limits.outputBytes = 16384;
  // Naming the demuxer keeps ffprobe from guessing the format, and the whitelist keeps it from
  // opening other protocols on the file's behalf.
  const ChildRun run = helpers.children.Run({kProbe, "-v", "error", "-protocol_whitelist", "file", "-f", demuxer,
                                             "-show_entries", "stream=codec_name,codec_type", "-of", "csv=p=0", kInput},
                                            limits, fd);
  if (run.result != ChildResult::Exited || run.exitCode != 0) return false;
  // The caller's streams are replaced only after a clean exit, so a failed probe leaves them as
  // they were.
  streams = ParseStreamLines(run.output);
  return true;
}

// One unsuitable stream is enough to refuse: h264 beside an mjpeg video stream fails. A video
// without audio passes, but audio without video does not.
bool PlaysAsMp4(const VideoStreams& streams) {
  if (streams.video.empty()) return false;
  for (const std::string& codec : streams.video)
    if (!OneOf(codec, {"h264", "hevc"})) return false;
  for (const std::string& codec : streams.audio)
    if (!OneOf(codec, {"aac", "mp3"})) return false;
  return true;
}

}  // namespace velto
