/*
 * Finds photos by words of their names or by a tag row. Answers come from one of two sources: a
 * snapshot in memory, built by walking the albums, or the site's media index once SetKeptFresh has
 * chosen it. A snapshot is not changed after it is published: Refresh and Update build a new one
 * and Replace swaps the pointer, so a reader goes on with the one it holds. m_csWalk lets one
 * writer work at a time and is taken before m_cs, which guards just the pointer.
 */
#include "gallery/finding/NameIndex.h"

#include <algorithm>
#include <cstring>

#include "gallery/DirectoryEntry.h"
#include "gallery/Site.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/finding/SearchFold.h"
#include "gallery/finding/TagPlace.h"
#include "platform/AsciiCase.h"
#include "platform/FolderWalk.h"

namespace velto {

namespace {

// place holds the album's key and the folder's path inside the album.
void CollectFolder(const CSite& site, CFolderWalk& walk, const std::string& localPath, const std::string& path,
                   const TagPlace& place, int depth, std::vector<NameEntry>& out) {
  if (!walk.Enter(localPath, depth)) return;
  std::vector<DirectoryEntry> entries;
  ReadDirectoryEntries(localPath, site.Settings().AlbumsOnly(), entries);
  for (const DirectoryEntry& entry : entries) {
    const std::string childPath = path + "/" + entry.name;
    // Paths inside an album have no leading slash: "a.jpg" at its top, "day/a.jpg" below.
    const TagPlace childPlace{place.album, place.path.empty() ? entry.name : place.path + "/" + entry.name};
    if (entry.IsDirectory()) {
      CollectFolder(site, walk, localPath + "/" + entry.name, childPath, childPlace, depth + 1, out);
    } else if (IsPhotoEntry(entry)) {
      out.push_back(NameEntryOf(childPath, childPlace, entry));
    }
  }
}

// Used both to fill byPlace and to look in it, so the two must keep one form: album "Trip" with
// "day/a.jpg" gives "trip", a line break and "day/a.jpg". The album's letter case does not count,
// the path's does.
std::string PlaceIndexKey(const TagPlace& place) { return AsciiLower(place.album) + '\n' + place.path; }

// The index's photos at their album addresses; those of an album no
// longer listed are left out.
std::vector<NameEntry> EntriesOf(const CSite& site, const std::vector<NamedPhoto>& photos) {
  std::vector<NameEntry> entries;
  if (photos.empty()) return entries;
  // Read once for the whole batch, since each call resolves every album's folder again.
  const std::vector<IndexedAlbum> albums = IndexedAlbums(site);
  for (const NamedPhoto& photo : photos) {
    auto album = std::find_if(albums.begin(), albums.end(),
                              [&](const IndexedAlbum& a) { return AsciiLower(a.key) == AsciiLower(photo.album); });
    if (album == albums.end()) continue;
    DirectoryEntry entry;
    // For a photo at the album's top rfind gives npos, which plus one is 0, so the whole path is
    // the name.
    entry.name = photo.path.substr(photo.path.rfind('/') + 1);
    entry.writeTime = photo.writeTime;
    entry.creationTime = static_cast<std::time_t>(photo.birthSeconds);
    entries.push_back(NameEntryOf("/" + album->alias + "/" + photo.path, TagPlace{album->key, photo.path}, entry));
  }
  return entries;
}

}  // namespace

// Lays the folded names end to end, each closed by a zero byte, so that Find can scan them as one
// block. Where folding changes nothing, "b.jpg" and "sea.jpg" get the starts 0 and 6. The position
// in entries is the same in starts and is what both maps hold. This is done before m_cs is taken,
// so readers wait for no more than the pointer swap.
void CNameIndex::Replace(std::vector<NameEntry> entries) {
  auto built = std::make_shared<Built>();
  built->starts.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& path = entries[i].path;
    built->starts.push_back(built->names.size());
    built->names += FoldForSearch(std::string_view(path).substr(path.rfind('/') + 1));
    built->names += '\0';
    built->byNameKey.emplace(entries[i].key.nameKey, i);
    built->byPlace.emplace(PlaceIndexKey(entries[i].key.place), i);
  }
  // Moved only after the loop, which reads the paths from entries.
  built->entries = std::move(entries);
  built->at = std::chrono::steady_clock::now();
  std::lock_guard lock(m_cs);
  m_built = std::move(built);
}

// The snapshot and the media index both make their entries here, so a tag row is compared with the
// same kind of key from either source.
NameEntry NameEntryOf(const std::string& path, const TagPlace& place, const DirectoryEntry& entry) {
  FileInfo times;
  times.creationTime = entry.creationTime;
  times.writeTime = entry.WriteSeconds();
  NameEntry named{path, MakeTagKey(times, TagNameSegment(path))};
  named.key.place = place;
  return named;
}

void CNameIndex::SetKeptFresh(bool kept, const CSite* fromIndex) {
  // Stays null unless the names are kept, a site is given and it has a media index; FindInIndex
  // and FilesInIndex use media without a check because of this. The pointer is kept, so the site
  // must outlive its use here.
  const CSite* site = kept && fromIndex && fromIndex->media ? fromIndex : nullptr;
  m_fromIndex.store(site);
  m_bKept.store(kept);
  if (!site) return;
  // Waits for a walk or update under way, so that a snapshot it still publishes is dropped by the
  // reset instead of staying in memory.
  std::lock_guard walk(m_csWalk);
  std::lock_guard lock(m_cs);
  m_built.reset();
}

void CNameIndex::Update(const std::vector<std::string>& folders, const std::vector<std::string>& trees,
                        std::vector<NameEntry> added) {
  // Held from reading the snapshot to replacing it; otherwise a Refresh or another Update in
  // between would have its names overwritten.
  std::lock_guard walk(m_csWalk);
  std::shared_ptr<const Built> built = Current();
  // None built yet: the first walk's comes whole; none kept in memory: the
  // index was written by its keeper.
  if (!built) return;
  std::vector<NameEntry> entries;
  {
    entries.reserve(built->entries.size() + added.size());
    for (const NameEntry& entry : built->entries) {
      const std::string_view folder = std::string_view(entry.path).substr(0, entry.path.rfind('/'));
      // An entry in "/Trip/day" is replaced when folders names exactly that folder, or when trees
      // names it or one above it, such as "/Trip". The slash test keeps "/Trip2" out of the tree
      // "/Trip".
      const bool replaced =
          std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return folder == f; }) ||
          std::any_of(trees.begin(), trees.end(), [&](const std::string& t) {
            return folder == t || (folder.starts_with(t) && folder.size() > t.size() && folder[t.size()] == '/');
          });
      if (!replaced) entries.push_back(entry);
    }
  }
  // These stand in for all that was dropped above: a replaced folder with nothing in added
  // disappears from the index. Duplicates are not looked for.
  for (NameEntry& entry : added) entries.push_back(std::move(entry));
  Replace(std::move(entries));
}

void CNameIndex::Refresh(const CSite& site, std::chrono::steady_clock::duration age) {
  // A snapshot that is kept fresh by updates is not walked again whatever its age, but the first
  // one must still be built.
  if (KeptInIndex() || (m_bKept.load() && Current())) return;
  if (!OlderThan(age)) return;
  // While another caller walks, an old snapshot is good enough to go on with; only a caller with
  // none at all waits.
  std::unique_lock walk(m_csWalk, std::try_to_lock);
  if (!walk.owns_lock()) {
    if (Current()) return;
    walk.lock();
  }
  // The caller that walked while this one waited may have built it, or
  // the keeper handed the names to the media index.
  if (KeptInIndex() || !OlderThan(age)) return;
  // The walk runs without m_cs, so searches go on in the old snapshot meanwhile.
  std::vector<NameEntry> names = CollectAlbumNames(site, &m_bStopping);
  // Cut short: the index as it was is better than a part of it.
  if (!m_bStopping.load()) Replace(std::move(names));
}

std::shared_ptr<const CNameIndex::Built> CNameIndex::Current() const {
  std::lock_guard lock(m_cs);
  return m_built;
}

bool CNameIndex::OlderThan(std::chrono::steady_clock::duration age) const {
  if (KeptInIndex()) return false;
  std::shared_ptr<const Built> built = Current();
  // No snapshot counts as older than any age, which is what makes the first Refresh build one.
  return !built || std::chrono::steady_clock::now() - built->at > age;
}

std::size_t CNameIndex::Size() const {
  std::shared_ptr<const Built> built = Current();
  return built ? built->entries.size() : 0;
}

std::vector<NameEntry> CNameIndex::Find(std::string_view text, std::size_t limit) const {
  std::vector<NameEntry> found;
  std::shared_ptr<const Built> built = Current();
  std::vector<std::string> words;
  // The names were folded the same way, so plain byte comparison is enough from here on.
  const std::string folded = FoldForSearch(text);
  for (std::size_t at = 0; at < folded.size();) {
    std::size_t end = std::min(folded.find_first_of(" \t", at), folded.size());
    // Two blanks in a row give an empty piece, which is dropped; an empty word would match every
    // name.
    if (end > at) words.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  // A zero byte would match across two names.
  if (words.empty() || folded.find('\0') != std::string::npos) return found;
  if (const CSite* site = m_fromIndex.load()) return FindInIndex(*site, words, limit);
  if (!built) return found;
  // The longest word is the rarest to scan for; each name it is in must hold the others too.
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  const char* begin = built->names.data();
  const char* end = begin + built->names.size();
  for (const char* at = begin; found.size() < limit && at < end;) {
    const void* hit = memmem(at, static_cast<std::size_t>(end - at), words[0].data(), words[0].size());
    if (hit == nullptr) break;
    const std::size_t offset = static_cast<const char*>(hit) - begin;
    // The entry holding the hit is the last one that starts at or before it: with starts 0 and 6,
    // a hit at 7 gives index 1.
    const std::size_t index =
        std::upper_bound(built->starts.begin(), built->starts.end(), offset) - built->starts.begin() - 1;
    const std::size_t next = index + 1 < built->starts.size() ? built->starts[index + 1] : built->names.size();
    // One less than the next start leaves out the closing zero byte.
    const std::string_view name(begin + built->starts[index], next - 1 - built->starts[index]);
    if (std::all_of(words.begin() + 1, words.end(),
                    [&](const std::string& word) { return name.find(word) != name.npos; }))
      found.push_back(built->entries[index]);
    // On to the next name: one hit for each.
    at = begin + next;
  }
  return found;
}

std::vector<NameEntry> CNameIndex::FindInIndex(const CSite& site, const std::vector<std::string>& words,
                                               std::size_t limit) const {
  std::vector<NamedPhoto> photos;
  site.media->FindNames(words, limit, photos);
  return EntriesOf(site, photos);
}

std::vector<NameEntry> CNameIndex::FilesInIndex(const CSite& site, const TagRow& row) const {
  std::vector<NamedPhoto> photos;
  // A row with a known place is matched by that place alone; its time keys are not compared.
  if (row.place.Known()) {
    site.media->NamedAt(row.place.album, row.place.path, photos);
    return EntriesOf(site, photos);
  }
  site.media->NamedByKey(row.nameKey, photos);
  std::vector<NameEntry> files;
  for (NameEntry& entry : EntriesOf(site, photos)) {
    // Different files can share a name key, so one of the times must agree as well. One is enough,
    // so a file whose other time has changed is still found.
    if (entry.key.createKey == row.createKey || entry.key.modifyKey == row.modifyKey) files.push_back(std::move(entry));
  }
  std::sort(files.begin(), files.end(), [](const NameEntry& a, const NameEntry& b) { return a.path < b.path; });
  return files;
}

// Gives the files a tag row belongs to. The rules are those of FilesInIndex, and the two must stay
// alike, or a tag would find other files depending on where the names are kept.
std::vector<NameEntry> CNameIndex::FilesOf(const TagRow& row) const {
  if (const CSite* site = m_fromIndex.load()) return FilesInIndex(*site, row);
  std::vector<NameEntry> files;
  std::shared_ptr<const Built> built = Current();
  if (!built) return files;
  if (row.place.Known()) {
    auto found = built->byPlace.find(PlaceIndexKey(row.place));
    if (found != built->byPlace.end()) files.push_back(built->entries[found->second]);
    return files;
  }
  auto [first, last] = built->byNameKey.equal_range(row.nameKey);
  for (auto it = first; it != last; ++it) {
    const NameEntry& entry = built->entries[it->second];
    if (entry.key.createKey == row.createKey || entry.key.modifyKey == row.modifyKey) files.push_back(entry);
  }
  // The multimap gives no order; the addresses give one that stays put.
  std::sort(files.begin(), files.end(), [](const NameEntry& a, const NameEntry& b) { return a.path < b.path; });
  return files;
}

std::vector<NameEntry> CollectAlbumNames(const CSite& site, const std::atomic<bool>* stop) {
  struct Album {
    std::string alias, folder, key;
  };
  std::vector<Album> albums;
  site.albums.Visit([&](const std::vector<FolderRecord>& rows) {
    // The rows are copied so that the long walk of the disk runs after Visit has returned.
    for (const FolderRecord& row : rows) albums.push_back({row.f_alias, row.f_directory, TagAlbumKey(row)});
  });
  std::vector<NameEntry> names;
  for (const Album& album : albums) {
    // Each album its own walk: two albums of one folder give each its addresses.
    CFolderWalk walk(stop);
    // Without an alias an album has no address its photos could be listed under.
    if (!album.alias.empty())
      CollectFolder(site, walk, album.folder, "/" + album.alias, TagPlace{album.key, ""}, 0, names);
  }
  // After a stop this may be only a part of the names, so the caller has to look at its flag
  // before using them, as Refresh does.
  return names;
}

}  // namespace velto
