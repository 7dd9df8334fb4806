/*
 * Keeps a duration as decimal text in a file beside the poster. Reading is strict: whatever is not
 * one whole number of zero or more, with or without its line end, counts as no duration.
 */
#include "gallery/media/video/VideoDuration.h"

#include <charconv>

#include "platform/AtomicFile.h"

namespace velto {

namespace {

// Ten digits of milliseconds are more than three hundred years.
constexpr std::size_t kMostDigits = 12;

}  // namespace

std::string DurationSidecarPath(const std::string& posterPath) { return posterPath + std::string(kDurationSuffix); }

bool WriteVideoDuration(const std::string& posterPath, std::int64_t milliseconds) {
  if (milliseconds < 0) return false;
  return WriteNewFile(DurationSidecarPath(posterPath), std::to_string(milliseconds) + "\n");
}

std::int64_t ReadVideoDuration(const std::string& posterPath) {
  std::string text;
  if (!ReadWholeFile(DurationSidecarPath(posterPath), text) || text.empty() || text.size() > kMostDigits + 1)
    return -1;
  std::int64_t milliseconds = -1;
  const char* end = text.data() + text.size();
  // "5000\n" is parsed as "5000"; the stop != end test below then turns down text such as "50x".
  if (text.back() == '\n') --end;
  auto [stop, error] = std::from_chars(text.data(), end, milliseconds);
  if (error != std::errc() || stop != end || milliseconds < 0) return -1;
  return milliseconds;
}

}  // namespace velto
