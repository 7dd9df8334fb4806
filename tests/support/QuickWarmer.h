#pragma once
// A warmer that looks at the albums, settles and gives way to requests in
// tens of milliseconds, so that a test's walk is over in moments.
//
//   m_warmer = QuickWarmer(m_gallery.Site());
//   ASSERT_TRUE(m_warmer->Start());

#include <chrono>
#include <memory>

#include "gallery/Site.h"
#include "gallery/thumbnails/ThumbnailWarmer.h"

namespace velto::test {

inline std::unique_ptr<CThumbnailWarmer> QuickWarmer(const CSite& site) {
  using namespace std::chrono_literals;
  WarmingOptions options;
  options.albumCheckEvery = 100ms;
  options.settle = 50ms;
  options.quietAfterRequests = 50ms;
  return std::make_unique<CThumbnailWarmer>(site, options);
}

}  // namespace velto::test
