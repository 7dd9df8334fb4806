#pragma once
// A steady clock time as one signed word, for deadlines kept in atomics.
// time_point::max() maps to INT64_MAX (never).

#include <chrono>
#include <cstdint>

namespace velto {

inline std::int64_t SteadyNanoseconds(std::chrono::steady_clock::time_point time) {
  if (time == std::chrono::steady_clock::time_point::max()) return INT64_MAX;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace velto
