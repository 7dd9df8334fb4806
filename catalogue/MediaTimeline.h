#pragma once
// The media index in one order across every album: newest first by date
// taken, then by album and path falling, so that the many files of one
// second (a burst, or files without a date that took one write time) keep
// one order from page to page. Pages are read from a key onwards (keyset),
// never counted off from the start, so a page far down a million files
// costs what the first does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/MediaIndex.h"

struct sqlite3;

namespace velto {

// Adds what the timeline's reads need to a catalogue that lacks it; an
// SQLite result.
int AddMediaTimelineSchema(sqlite3* db);

// A file's place in the order.
struct TimelineKey {
  std::int64_t taken = 0;
  std::string album;
  std::string path;  // inside the album's folder
};

// Whose files show: those of the albums named, or with folder set, those
// of one album's folder and everything below it ("" the album's own).
struct TimelineScope {
  std::vector<std::string> albums;
  std::optional<std::string> folder;
};

struct TimelineItem {
  TimelineKey key;
  MediaKind kind = MediaKind::Photo;
  int width = 0;  // 0 when unknown
  int height = 0;
  std::int64_t durationMs = -1;  // -1 when unknown
};

// Which files of the order a read takes, given a key: those after it
// (older), those after it and itself, or those before it (newer).
enum class TimelineSide { kOlder, kFromKey, kNewer };

// The year a date taken falls in, read as UTC.
int TimelineYear(std::int64_t taken);
// The first second of the year, as a key's date: every file of the year
// lies older than it.
std::int64_t StartOfYear(int year);

}  // namespace velto
