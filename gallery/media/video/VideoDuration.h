#pragma once
// A video's duration beside its poster in the thumbnail cache, so a view
// can show it on the tile without running a helper again: a small text
// file of whole milliseconds named after the poster.

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// What the sidecar's name adds to the poster's.
inline constexpr std::string_view kDurationSuffix = ".duration";

// The sidecar of a poster at posterPath.
std::string DurationSidecarPath(const std::string& posterPath);

// Written before the poster is renamed into place, so a poster that is
// there has its duration beside it when the video told one. One already
// there stays: it is of the same video.
bool WriteVideoDuration(const std::string& posterPath, std::int64_t milliseconds);

// -1 when the poster has none (no video, or a duration the video never told).
std::int64_t ReadVideoDuration(const std::string& posterPath);

}  // namespace velto
