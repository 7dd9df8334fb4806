#pragma once
// Which codecs a video's streams use, told by ffprobe in a child process
// under the same limits as the poster's helpers, and whether browsers play
// them. Phones write H.264 or HEVC with AAC into QuickTime files that
// browsers play as MP4 although they refuse the QuickTime type itself.

#include <string>
#include <vector>

#include "gallery/media/video/VideoFormat.h"
#include "gallery/media/video/VideoPoster.h"

namespace velto {

struct VideoStreams {
  std::vector<std::string> video;  // codec names as ffprobe gives them ("h264")
  std::vector<std::string> audio;
};

// False when the helper is missing, failed or ran out of time; fd is a
// regular file open for reading.
bool ProbeVideoStreams(int fd, VideoContainer container, const VideoHelperRun& helpers, VideoStreams& streams);

// ffprobe's "-of csv=p=0" lines of stream=codec_name,codec_type.
VideoStreams ParseStreamLines(const std::string& lines);

// At least one video stream, each H.264 or HEVC, and every audio stream
// AAC or MP3: what the browsers that play MP4 decode.
bool PlaysAsMp4(const VideoStreams& streams);

}  // namespace velto
