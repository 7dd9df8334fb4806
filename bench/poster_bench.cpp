// The time of one video's poster, three ways on the same files: the
// thumbnail maker (ffprobe for the duration, then ffmpeg for the frame a
// tenth in, both in limited child processes, scaled here), ffmpegthumbnailer,
// and one plain `ffmpeg -ss T -i FILE -frames:v 1` that writes the JPEG
// itself. Each is the median of ROUNDS runs (7 unless set), a new poster
// each time. Usage: velto-poster-bench WORKDIR

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gallery/media/DecodeService.h"
#include "gallery/thumbnails/ThumbnailMaker.h"
#include "platform/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// The encoders and the tools compared write files and use every core.
bool Run(const std::vector<std::string>& argv) {
  velto::ChildLimits limits;
  limits.timeoutMs = 600000;
  limits.memoryBytes = std::size_t{64} << 30;
  limits.cpuSeconds = 36000;
  limits.writesFiles = true;
  velto::CChildGroup children;
  const velto::ChildRun run = children.Run(argv, limits);
  return run.result == velto::ChildResult::Exited && run.exitCode == 0;
}

template <typename Work>
double MedianMs(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!work(i)) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Clip {
  const char* name;
  const char* source;
  std::vector<std::string> codec;
  double seconds;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WORKDIR\n", argv[0]);
    return 2;
  }
  if (VIPS_INIT(argv[0]) != 0) return 1;
  const int rounds = std::getenv("ROUNDS") ? std::max(1, std::atoi(std::getenv("ROUNDS"))) : 7;
  const std::string work = argv[1];
  fs::create_directories(work);
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"};
  const std::vector<Clip> clips = {
      {"720p-vp9.webm",
       "testsrc2=duration=10:rate=30:size=1280x720",
       {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"},
       10},
      {"1080p-h264.mp4", "testsrc2=duration=10:rate=30:size=1920x1080", h264, 10},
      {"4k-h264.mp4", "testsrc2=duration=10:rate=30:size=3840x2160", h264, 10},
  };
  std::printf("%-16s %14s %20s %22s\n", "video", "velto poster", "ffmpegthumbnailer", "ffmpeg -ss -frames 1");
  velto::CDecodeService decode;
  for (const Clip& clip : clips) {
    const std::string video = work + "/" + clip.name;
    if (!fs::exists(video)) {
      std::vector<std::string> make = {"/usr/bin/ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", clip.source};
      make.insert(make.end(), clip.codec.begin(), clip.codec.end());
      make.push_back(video);
      if (!Run(make)) {
        std::fprintf(stderr, "could not make %s\n", clip.name);
        return 1;
      }
    }
    const std::string cache = work + "/thumbnail";
    fs::remove_all(cache);
    velto::CThumbnailMaker maker(decode, cache);
    const double ours = MedianMs(rounds, [&](int i) {
      return maker.Make(video, std::string(clip.name) + std::to_string(i) + ".jpg") == velto::ThumbnailOutcome::Ready;
    });
    const std::string out = work + "/out.jpg";
    const double thumbnailer = MedianMs(rounds, [&](int) {
      return Run({"/usr/bin/ffmpegthumbnailer", "-s", "48", "-t", "10%", "-i", video, "-o", out});
    });
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", clip.seconds / 10);
    const double plain = MedianMs(rounds, [&](int) {
      return Run({"/usr/bin/ffmpeg", "-nostdin", "-y", "-v", "error", "-ss", at, "-i", video, "-frames:v", "1", "-vf",
                  "scale=48:-2", out});
    });
    std::printf("%-16s %11.0f ms %17.0f ms %19.0f ms\n", clip.name, ours, thumbnailer, plain);
  }
  return 0;
}
