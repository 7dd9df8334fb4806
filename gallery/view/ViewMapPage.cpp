// The view's map of where the photos were taken: the page, the positions
// it clusters as data, and a cluster's photos as a grid. Everything comes
// from the media index, never the disk. A guest sees it only while the
// settings let other machines see positions, and a share link's holder
// only the positions of the link's folder and below it.

#include <algorithm>
#include <charconv>
#include <string_view>

#include "catalogue/MediaIndex.h"
#include "gallery/HtmlEscape.h"
#include "gallery/PageTemplates.h"
#include "gallery/QueryNumber.h"
#include "gallery/finding/MediaPlaces.h"
#include "gallery/view/ViewPages.h"
#include "gallery/view/ViewTiles.h"

namespace velto {

namespace {

// A cluster's photos are shown this many at a time, newest first.
constexpr std::size_t kMapPhotos = 120;

// Where the map may look: one album's tree, and the alias its addresses
// start with.
struct MapTree {
  MediaFolder folder;
  std::string alias;
};

std::vector<MapTree> TreesOf(const CSite& site, const std::string& linkScope) {
  std::vector<MapTree> trees;
  for (const IndexedAlbum& album : IndexedAlbums(site)) {
    if (linkScope.empty()) {
      trees.push_back({{album.key, ""}, album.alias});
      continue;
    }
    // The link's folder, "/alias/a/b", as the index keeps it: "a/b".
    const std::string start = "/" + album.alias;
    if (!linkScope.starts_with(start) || (linkScope.size() > start.size() && linkScope[start.size()] != '/')) continue;
    std::string inside = linkScope.substr(std::min(linkScope.size(), start.size() + 1));
    while (inside.ends_with('/')) inside.pop_back();
    trees.push_back({{album.key, inside}, album.alias});
    break;
  }
  return trees;
}

// Millionths of a degree as degrees, without the zeros that end it.
void AppendDegrees(std::string& out, std::int32_t micro) {
  if (micro < 0) out += '-';
  const std::uint32_t whole = micro < 0 ? 0u - static_cast<std::uint32_t>(micro) : static_cast<std::uint32_t>(micro);
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, whole / 1000000).ptr;
  std::uint32_t fraction = whole % 1000000;
  if (fraction) {
    *end++ = '.';
    for (std::uint32_t unit = 100000; fraction; unit /= 10) {
      *end++ = static_cast<char>('0' + fraction / unit);
      fraction %= unit;
    }
  }
  out.append(digits, end);
}

// "south,west,north,east" in millionths of a degree.
std::optional<PositionBox> BoxOf(std::string_view text) {
  std::int32_t value[4];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && (at == end || *at++ != ',')) return std::nullopt;
    const auto read = std::from_chars(at, end, value[i]);
    if (read.ec != std::errc()) return std::nullopt;
    at = read.ptr;
  }
  const PositionBox box{value[0], value[1], value[2], value[3]};
  if (at != end || box.south > box.north || box.west > box.east || box.south < -90000000 || box.north > 90000000 ||
      box.west < -180000000 || box.east > 180000000)
    return std::nullopt;
  return box;
}

// The scheme, host and port of a tile address, for the page's policy: a
// server's sub-domains ("{s}.") as a wildcard.
std::string TileSource(const std::string& tiles) {
  const std::size_t host = tiles.find("://") + 3;
  std::string source = tiles.substr(0, tiles.find('/', host));
  const std::size_t letter = source.find("{s}");
  if (letter != std::string::npos) source.replace(letter, 3, "*");
  return source;
}

CPageAnswer Json(std::string body) {
  CPageAnswer answer;
  answer.contentType = "application/json";
  answer.body = std::move(body);
  return answer;
}

}  // namespace

CPageAnswer CViewPages::MapPage(const CPageRequest& request) {
  if (m_site.HidesPositionFrom(request.remote) || !m_site.media) return CPageAnswer::Forbidden();
  std::string get;
  CGalleryRouter::GetQueryParam(request.query, "get=", get);
  if (get == "positions") return MapPositions(request);
  std::string box;
  if (CGalleryRouter::GetQueryParam(request.query, "box=", box)) return MapPhotos(request, box);

  const std::string tiles = m_site.Settings().MapTiles();
  std::string page = PageStart(request, "Map", "map", "/");
  std::string host = tiles.empty() ? "" : TileSource(tiles).substr(tiles.find("://") + 3);
  if (host.starts_with("*.")) host.erase(0, 2);
  const std::string credit = host.empty() ? "" : "Tiles: " + host;
  page += FillPage<kViewMapMainTemplate>(EscapeHtml(tiles), EscapeHtml(credit));
  // No picture or data comes from elsewhere than the tile server, if any.
  const std::string policy =
      "Content-Security-Policy: img-src 'self' data: blob:" + (tiles.empty() ? "" : " " + TileSource(tiles)) +
      "; connect-src 'self'\r\n";
  return CPageAnswer::Html(page + PageEnd(), policy);
}

CPageAnswer CViewPages::MapPositions(const CPageRequest& request) {
  std::vector<MediaPosition> positions;
  for (const MapTree& tree : TreesOf(m_site, request.linkScope)) {
    if (m_site.media->Positions(tree.folder, positions) != kCatalogOk)
      return CPageAnswer::Text(500, "The positions could not be read.");
  }
  // A flat list of latitude, longitude pairs: a million photos' worth
  // stays some twenty megabytes before compression.
  std::string body = "{\"positions\":[";
  body.reserve(body.size() + positions.size() * 22 + 4);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i) body += ',';
    AppendDegrees(body, positions[i].latitude);
    body += ',';
    AppendDegrees(body, positions[i].longitude);
  }
  body += "]}";
  return Json(std::move(body));
}

CPageAnswer CViewPages::MapPhotos(const CPageRequest& request, const std::string& boxText) {
  const std::optional<PositionBox> box = BoxOf(boxText);
  if (!box) return CPageAnswer::Text(400, "No such place on the map.");
  const std::size_t from = static_cast<std::size_t>(std::max(0, QueryNumber(request.query, "from=")));
  struct Found {
    PositionedFile file;
    const MapTree* tree;
  };
  std::vector<Found> found;
  std::size_t total = 0;
  const std::vector<MapTree> trees = TreesOf(m_site, request.linkScope);
  for (const MapTree& tree : trees) {
    std::vector<PositionedFile> files;
    std::size_t count = 0;
    if (m_site.media->PositionedIn(tree.folder, *box, 0, from + kMapPhotos, files, count) != kCatalogOk)
      return CPageAnswer::Text(500, "The photos could not be read.");
    total += count;
    for (PositionedFile& file : files) found.push_back({std::move(file), &tree});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.file.takenSeconds != b.file.takenSeconds) return a.file.takenSeconds > b.file.takenSeconds;
    return a.tree != b.tree ? a.tree->alias < b.tree->alias : a.file.path < b.file.path;
  });
  std::string tiles;
  const std::size_t end = std::min(found.size(), from + kMapPhotos);
  for (std::size_t i = std::min(from, end); i < end; ++i) {
    const PositionedFile& file = found[i].file;
    const std::string path = "/" + found[i].tree->alias + "/" + file.path;
    const std::string name = file.path.substr(file.path.rfind('/') + 1);
    tiles += file.kind == MediaKind::Video ? VideoTile(path, name, "", -1) : PhotoTile(path, name, "");
  }
  const std::string heading = total == 0   ? "No photos here"
                              : total == 1 ? "1 photo here"
                                           : std::to_string(total) + " photos here";
  const std::string results = total ? FillPage<kViewResultsTemplate>(std::to_string(total), tiles)
                                    : FillPage<kViewEmptyLineTemplate>("No photo was taken here.");
  const std::string more = end < total ? FillPage<kViewMapMoreTemplate>(EscapeHtml(boxText), std::to_string(end),
                                                                        std::to_string(total - end))
                                       : "";
  std::string page = PageStart(request, heading, "map-photos", "/");
  page += FillPage<kViewMapPhotosTemplate>(heading, results, more);
  return CPageAnswer::Html(page + PageEnd());
}

}  // namespace velto
