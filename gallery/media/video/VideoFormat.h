#pragma once
// The video containers the gallery makes posters of, told by the file's own
// first bytes. The helper that decodes a video is told which demuxer to use,
// so a playlist, a concatenation list or any other format that names further
// files or addresses never reaches one that would follow them.

#include <string_view>

namespace velto {

enum class VideoContainer { None, IsoMedia, Matroska, Avi };

// mp4, m4v and mov share ISO media; webm and mkv share Matroska.
VideoContainer VideoContainerOf(std::string_view start);

// The demuxer's name for the helper: "mov", "matroska" or "avi".
const char* DemuxerName(VideoContainer container);

}  // namespace velto
