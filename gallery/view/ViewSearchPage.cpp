// The phone gallery's search: photos of every album whose tag or file name
// holds the words asked for, or taken in the year or month asked for, and
// the folders whose name holds them, as one grid of tiles.

#include <algorithm>
#include <chrono>
#include <set>
#include <string_view>

#include "catalogue/MediaIndex.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/access/ShareLinks.h"
#include "gallery/finding/NameIndex.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/finding/SearchDates.h"
#include "gallery/finding/SearchFold.h"
#include "platform/AsciiCase.h"
#include "platform/TextRoutines.h"
#include "platform/Trim.h"

namespace velto {

namespace {

// A grid longer than this is better narrowed by another word.
constexpr std::size_t kSearchResults = 200;
// How stale the file names may be before a search walks the albums again.
constexpr std::chrono::seconds kNameIndexAge{30};
// Each word is one more prefix for the tags and one more scan of every
// name: a search stays a search, not a burden on the others.
constexpr std::size_t kSearchWords = 8;
constexpr std::size_t kSearchCharacters = 200;

// Why the text is not searched; empty when it is.
std::string OverTheBounds(std::string_view text) {
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > kSearchCharacters)
    return "Search for at most " + std::to_string(kSearchCharacters) + " characters.";
  std::size_t words = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words += end > at;
    at = end + 1;
  }
  if (words > kSearchWords) return "Search for at most " + std::to_string(kSearchWords) + " words.";
  return {};
}

std::string CurrentTag(CCatalog& catalog, const TagKey& key) {
  std::string tag;
  std::string ignored;
  catalog.GetTag(key.createKey, key.modifyKey, key.nameKey, key.place, tag, ignored);
  return tag;
}

std::vector<std::string> FoldedWords(std::string_view text) {
  std::vector<std::string> words;
  const std::string folded = FoldForSearch(text);
  for (std::size_t at = 0; at < folded.size();) {
    const std::size_t end = std::min(folded.find_first_of(" \t", at), folded.size());
    if (end > at) words.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The tiles of the folders below an album whose own name holds every word.
std::string FolderTiles(const CSite& site, std::string_view text, std::size_t limit, std::size_t& count) {
  std::string tiles;
  const std::vector<std::string> words = FoldedWords(text);
  std::vector<MediaFolder> folders;
  if (!site.media || words.empty() || site.media->Folders(folders) != kCatalogOk) return tiles;
  const std::vector<IndexedAlbum> albums = IndexedAlbums(site);
  for (const MediaFolder& folder : folders) {
    if (count >= limit) break;
    if (folder.folder.empty()) continue;
    const std::string name = folder.folder.substr(folder.folder.rfind('/') + 1);
    const std::string folded = FoldForSearch(name);
    if (!std::all_of(words.begin(), words.end(), [&](const std::string& w) { return folded.find(w) != folded.npos; }))
      continue;
    auto album = std::find_if(albums.begin(), albums.end(),
                              [&](const IndexedAlbum& a) { return AsciiLower(a.key) == AsciiLower(folder.album); });
    if (album == albums.end()) continue;
    const std::string path = "/" + album->alias + "/" + folder.folder;
    tiles += FolderTile(path, name, "", SummarizeFolder(site, album->folder + folder.folder, path));
    ++count;
  }
  return tiles;
}

}  // namespace

std::string ViewSearchText(const CPageRequest& request) {
  std::string value;
  if (request.path != "/search") return value;
  CGalleryRouter::GetQueryParam(request.query, "q=", value);
  return std::string(TrimBlanks(DecodeFormValue(value, true)));
}

CPageAnswer CViewPages::SearchPage(const CPageRequest& request) {
  const std::string asked = ViewSearchText(request);
  const std::string bounds = OverTheBounds(asked);
  const std::string text = bounds.empty() ? asked : std::string();
  CNameIndex ownIndex;
  CNameIndex* names = m_site.names ? m_site.names : &ownIndex;
  if (!text.empty()) names->Refresh(m_site, kNameIndexAge);

  std::string tiles;
  std::set<std::string> shown;
  std::size_t count = 0;
  auto add = [&](const NameEntry& entry, const std::string& tag) {
    if (!request.linkScope.empty() && !IsInsideAddress(entry.path, request.linkScope)) return;
    if (count >= kSearchResults || !shown.insert(entry.path).second) return;
    ++count;
    tiles += PhotoTile(entry.path, entry.path.substr(entry.path.rfind('/') + 1), tag);
  };
  std::vector<TagRow> rows;
  std::string error;
  if (!text.empty()) m_site.catalog.SearchTags(text, static_cast<int>(kSearchResults), rows, error);
  for (const TagRow& row : rows) {
    // An older row of a file tagged again since is not its tag any more.
    for (const NameEntry& file : names->FilesOf(row)) {
      if (CurrentTag(m_site.catalog, file.key) == row.tag) add(file, row.tag);
    }
  }
  if (!text.empty()) {
    for (const NameEntry& file : names->Find(text, kSearchResults)) add(file, CurrentTag(m_site.catalog, file.key));
  }
  // A year or a month: the photos taken then, newest first.
  const std::optional<TakenSpan> span = text.empty() ? std::nullopt : TakenSpanOf(text);
  std::vector<MediaPlace> taken;
  if (span && m_site.media) m_site.media->TakenIn(span->year, span->month, static_cast<int>(kSearchResults), taken);
  for (const MediaPlace& place : taken) {
    TagRow row;
    row.place = {place.album, place.path};
    for (const NameEntry& file : names->FilesOf(row)) add(file, CurrentTag(m_site.catalog, file.key));
  }
  std::size_t folderCount = 0;
  const std::string folderTiles = text.empty() ? std::string() : FolderTiles(m_site, text, kSearchResults, folderCount);
  if (folderCount) {
    tiles = folderTiles + tiles;
    count += folderCount;
  }

  std::string page = PageStart(request, text.empty() ? "Search" : "Search: " + text, "search", "/");
  std::string found;
  if (!bounds.empty()) found += FillPage<kViewEmptyLineTemplate>(bounds);
  if (!error.empty()) found += FillPage<kViewEmptyLineTemplate>("The tags could not be searched: " + EscapeHtml(error));
  if (count) {
    found += FillPage<kViewResultsTemplate>(std::to_string(count), tiles);
  } else if (!text.empty()) {
    found += FillPage<kViewEmptyLineTemplate>("No photo's name or tag holds \"" + EscapeHtml(text) + "\".");
  } else if (bounds.empty()) {
    found += FillPage<kViewEmptyLineTemplate>("Type a word of a tag or a file name above.");
  }
  page += FillPage<kViewSearchMainTemplate>(text.empty() ? std::string("Search") : "Photos with \"" + EscapeHtml(text) + "\"",
                                            found);
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto
