#pragma once
// The timeline as one request may see it: every album of the list, or for
// the holder of a share link only its folder's tree; the album addresses of
// the index's files; and the cursors its pages and the viewer carry in
// their addresses, "taken,album,path" with both texts URL-encoded.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "catalogue/MediaTimeline.h"
#include "gallery/PageRequest.h"
#include "gallery/Site.h"

namespace velto {

struct TimelineAlbum {
  std::string alias;
  std::string folder;  // its full path, ended by a slash
};

struct TimelineView {
  TimelineScope scope;
  std::unordered_map<std::string, TimelineAlbum> albums;  // by the index's key
};

// Nothing when the site keeps no media index, or the link's album is gone.
std::optional<TimelineView> TimelineViewOf(const CSite& site, const CPageRequest& request);

// "/Album/path" of the file, and where it lies on disk; empty when the view
// does not show its album.
std::string TimelineAddress(const TimelineView& view, const TimelineKey& key);
std::string TimelineLocalPath(const TimelineView& view, const TimelineKey& key);

// The key of the file at the album address, when the view shows it.
std::optional<TimelineKey> TimelineKeyAt(const CSite& site, const TimelineView& view, const std::string& address);

std::string TimelineCursor(const TimelineKey& key);
std::optional<TimelineKey> ParseTimelineCursor(std::string_view text);

// "July 2024" of a date taken, read as UTC.
std::string TimelineMonth(std::int64_t taken);

}  // namespace velto
