#pragma once
// A video's poster frame, the key frame at or before a tenth of the way
// in (phones and cameras write one every second or two), and its duration,
// taken by Debian's ffprobe and ffmpeg in child processes: a hostile or
// broken video can crash or stall only the child, which is limited in
// time and memory and killed when its time is up. The frame comes back as
// plain pixels, scaled by the child to fit a bound, so the gallery's own
// code never parses the container or the codec.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gallery/media/video/VideoFormat.h"
#include "platform/ChildProcess.h"

namespace velto {

struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3 bytes, rows top down
  std::int64_t durationMs = -1;    // -1 when the container does not say
};

enum class FrameResult {
  Grabbed,
  Undecodable,  // no frame comes out of it, or the helper crashed on it
  TimedOut,     // the helpers' time was up: a video that stalls its decoder
  NotNow,       // no helper installed, no process to be had, or shutting down
};

// What a video's helpers may take together, for a video in all.
inline constexpr int kVideoTimeLimitMs = 5000;

// Where a video's helpers run (their owner's group, which may cancel them)
// and how long the two may take together.
struct VideoHelperRun {
  CChildGroup& children;
  int timeLimitMs = kVideoTimeLimitMs;
};

// The video is read from fd, a regular file open for reading; the frame is
// scaled to fit bound x bound, keeping its shape as shown (turned as the
// file says, non-square pixels made square).
FrameResult GrabPosterFrame(int fd, VideoContainer container, int bound, const VideoHelperRun& helpers,
                            VideoFrame& frame);

// The address space each helper may take: a 4K H.264 frame decodes in
// about 100 MiB, and a file that claims an absurd picture size stops.
inline constexpr std::size_t kVideoHelperMemory = std::size_t{1} << 30;

// The frame's pixels from the helper's output, a binary PPM of 8-bit
// samples; false for anything else or a size beyond bound.
bool ParsePpm(const std::string& ppm, int bound, VideoFrame& frame);

}  // namespace velto
