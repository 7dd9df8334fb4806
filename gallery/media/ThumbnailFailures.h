#pragma once
// Photos that gave no thumbnail, remembered by path and stamp so that the
// next listing does not decode them again; a photo that changes gets a new
// stamp and is tried afresh. Kept in memory only: a restart tries each once
// more, which costs one decode a photo and needs no file of its own.
// One a site, kept by its decode service (DecodeContext::failures), so one
// site's broken photo never hides the same path of another's.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gallery/media/PhotoFile.h"

namespace velto {

// 16,384 photos, a few megabytes at most; when it is full it starts over,
// which only costs each remembered photo one more try.
constexpr std::size_t kRememberedThumbnailFailures = 16384;

class CThumbnailFailures {
 public:
  explicit CThumbnailFailures(std::size_t capacity) : m_nCapacity(capacity ? capacity : 1) {}
  CThumbnailFailures(const CThumbnailFailures&) = delete;
  CThumbnailFailures& operator=(const CThumbnailFailures&) = delete;

  bool Failed(const std::string& path, const FileStamp& stamp) const;
  void Remember(const std::string& path, const FileStamp& stamp);
  void Forget(const std::string& path);
  std::size_t Size() const;

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::string, FileStamp> m_failed;
  std::size_t m_nCapacity;
};

}  // namespace velto
