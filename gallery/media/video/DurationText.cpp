#include "gallery/media/video/DurationText.h"

namespace velto {

namespace {

std::string TwoDigits(std::int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::string DurationText(std::int64_t milliseconds) {
  if (milliseconds < 0) return "";
  // Rounded, so that a clip of 6.6 s reads as the 7 s a player shows.
  const std::int64_t seconds = (milliseconds + 500) / 1000;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  const std::string tail = TwoDigits(seconds % 60);
  if (hours) return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + tail;
  return std::to_string(minutes) + ":" + tail;
}

}  // namespace velto
