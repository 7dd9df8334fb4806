#pragma once
// The file names of every album, for the search: a name found by any part
// of it without regard to case or accents, and a tag row found back to its
// photo by its place (or, for an older row, to its files by the name
// checksum and times it is keyed by). While the warmer keeps the site's
// media index current, the names are read from it; until then they are
// walked into memory, and a search reads one built index while the next
// one is built beside it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/Catalog.h"
#include "gallery/DirectoryEntry.h"
#include "gallery/finding/TagKey.h"

namespace velto {

struct CSite;

struct NameEntry {
  std::string path;  // the album address, "/Album/folder/name.jpg"
  TagKey key;
};

class CNameIndex {
 public:
  void Replace(std::vector<NameEntry> entries);
  // After a change in some folders: the photos of the folders (album
  // addresses, "/Album/sub") and everything below the trees leave, added
  // come in; no album is walked.
  void Update(const std::vector<std::string>& folders, const std::vector<std::string>& trees,
              std::vector<NameEntry> added);
  // Walks the site's albums again when the index is older than age; while
  // one caller walks, the others read the index as it was, or wait for it
  // when there is none yet.
  void Refresh(const CSite& site, std::chrono::steady_clock::duration age);
  // While a keeper replaces the index after every change it sees in the
  // albums, Refresh builds it only when there is none yet. Kept in the
  // site's media index (fromIndex): the names in memory go, and every
  // answer is read from the index, which the keeper writes.
  void SetKeptFresh(bool kept, const CSite* fromIndex = nullptr);
  bool KeptInIndex() const { return m_fromIndex.load() != nullptr; }
  // Walks under way end at their next folder and leave the index as it
  // was, and later ones walk nothing, until AllowWalks.
  void StopWalks() { m_bStopping.store(true); }
  void AllowWalks() { m_bStopping.store(false); }
  // Never built counts as older than any age.
  bool OlderThan(std::chrono::steady_clock::duration age) const;
  // The names held in memory: none while they are kept in the media index.
  std::size_t Size() const;
  // The entries whose name holds every word of the text, in the order they
  // were given, at most limit.
  std::vector<NameEntry> Find(std::string_view text, std::size_t limit) const;
  // The files the tag row belongs to: the photo at its place; for a row of
  // no place, those of the same name checksum and at least one of its two
  // times, as such a row is looked for when a file has changed.
  std::vector<NameEntry> FilesOf(const TagRow& row) const;

 private:
  struct Built {
    std::vector<NameEntry> entries;
    // The folded names one after another, each ended by a zero byte, and
    // where each starts: one scan of memory finds a part of any name.
    std::string names;
    std::vector<std::size_t> starts;
    std::unordered_multimap<std::string, std::size_t> byNameKey;
    std::unordered_map<std::string, std::size_t> byPlace;
    std::chrono::steady_clock::time_point at;
  };
  std::shared_ptr<const Built> Current() const;
  std::vector<NameEntry> FindInIndex(const CSite& site, const std::vector<std::string>& words, std::size_t limit) const;
  std::vector<NameEntry> FilesInIndex(const CSite& site, const TagRow& row) const;

  mutable std::mutex m_cs;
  std::mutex m_csWalk;
  std::atomic<bool> m_bKept{false};
  std::atomic<bool> m_bStopping{false};
  std::atomic<const CSite*> m_fromIndex{nullptr};
  std::shared_ptr<const Built> m_built;
};

// A photo's entry at the album address path, kept in place.
NameEntry NameEntryOf(const std::string& path, const TagPlace& place, const DirectoryEntry& entry);

// Every photo of every album, walked in the listing's order of folders by
// the folder walk's rule; once stop is set, what was found until then.
std::vector<NameEntry> CollectAlbumNames(const CSite& site, const std::atomic<bool>* stop = nullptr);

}  // namespace velto
