#pragma once
// Thumbnails made before anyone asks for them: the listing's 48 px picture
// and the view's tiles at one and two times their size (240 and 480 px),
// for every photo and video of every album, so a first visit finds them
// made. It also keeps the search's name index fresh, takes out the files
// of photos that are gone or rewritten, and holds the folder to its cap.
//
//   CThumbnailWarmer warmer(site);   // site.activity counts the requests
//   warmer.Start();                  // when the server starts
//   ... warmer.Progress().Read() ...
//   warmer.Stop();                   // before the server stops
//
// It looks at the albums when it starts, when the album list changes and
// when a watched folder changes; every folder again now and then where the
// system gave no watch, and all of them when it dropped changes. It works
// at idle priority, only while no request is in flight and a short while
// after; its thumbnails are made as work done ahead on the site's decode
// threads (DecodeService.h), in memory of their own, and it takes no lock
// a request takes (but the album list's, to read it, as a page does).

#include <chrono>
#include <memory>

#include "gallery/thumbnails/WarmingProgress.h"

namespace velto {

struct CSite;

struct WarmingOptions {
  // The pause after the last request: a browser's next one follows soon.
  std::chrono::milliseconds quietAfterRequests{300};
  bool watchFolders = true;
  // Every folder looked at again when some could not be watched.
  std::chrono::milliseconds rescanEvery{std::chrono::minutes(5)};
  // Changes to a folder gathered before it is looked at again: a copy of
  // many photos is one look, not one a photo.
  std::chrono::milliseconds settle{250};
  std::chrono::milliseconds albumCheckEvery{std::chrono::seconds(1)};
};

class CThumbnailWarmer {
 public:
  explicit CThumbnailWarmer(const CSite& site, WarmingOptions options = {});
  ~CThumbnailWarmer();  // stops
  CThumbnailWarmer(const CThumbnailWarmer&) = delete;
  CThumbnailWarmer& operator=(const CThumbnailWarmer&) = delete;

  // From a thread at normal priority; false when no thread could be started.
  bool Start();
  // Quick: its work stops between two thumbnails, a video's helper is
  // killed. Safe to call more than once.
  void Stop();
  const CWarmingProgress& Progress() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace velto
