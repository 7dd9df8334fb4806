// The location of an MP4 or MOV video: the QuickTime "©xyz" text of the
// user data, the "com.apple.quicktime.location.ISO6709" value of the
// metadata's keys and items, and the 3GPP "loci" box. Only the movie box's
// tree is walked; media data is never read.

#include <string>
#include <vector>

#include "gallery/media/position/IsoBox.h"
#include "gallery/media/position/PositionScan.h"

namespace velto {

namespace {

constexpr const char kLocationKey[] = "com.apple.quicktime.location.ISO6709";
// Past this depth a chain of boxes is not a real movie's: user data lies
// at most three levels down (moov/trak/udta/meta).
constexpr int kMaxDepth = 5;
// Text atoms longer than this hold no position worth the read.
constexpr std::int64_t kMaxTextAtom = 64 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of the text from offset from on become spaces: an ISO 6709
// text such as "+37.3349-122.0090/" reads as no position at all.
void BlankDigits(const CScanBytes& file, const IsoBox& box, std::int64_t from, BytePatches& patches) {
  std::string text;
  if (from >= box.end || box.end - from > kMaxTextAtom ||
      !file.Read(from, static_cast<std::size_t>(box.end - from), text))
    return;
  std::string blanked = text;
  for (char& c : blanked) {
    if (IsDigit(c)) c = ' ';
  }
  AddDifferences(text, blanked, from, patches);
}

// A value behind a "data" box (type, locale, then the text), as items of
// the metadata hold it; true when the box held one.
bool BlankDataValue(const CScanBytes& file, const IsoBox& parent, BytePatches& patches) {
  const std::optional<IsoBox> data = ReadIsoBox(file, parent.payload, parent.end);
  if (!data || data->type != "data") return false;
  BlankDigits(file, *data, data->payload + 8, patches);
  return true;
}

// "©xyz": QuickTime's international text (a 2-byte length and a language
// before the text), or an item-style data box.
void BlankXyz(const CScanBytes& file, const IsoBox& box, BytePatches& patches) {
  if (!BlankDataValue(file, box, patches)) BlankDigits(file, box, box.payload + 4, patches);
}

// "loci" becomes a "free" box of zeros, which every reader skips.
void BlankLoci(const IsoBox& box, BytePatches& patches) {
  patches.push_back({box.start + 4, "free"});
  patches.push_back({box.payload, std::string(static_cast<std::size_t>(box.end - box.payload), '\0')});
}

class CMovieWalk {
 public:
  CMovieWalk(const CScanBytes& file, BytePatches& patches) : m_file(file), m_patches(patches) {}

  void Children(std::int64_t from, std::int64_t end, int depth) {
    if (depth > kMaxDepth) return;
    std::int64_t at = from;
    for (int i = 0; i < kMaxIsoChildren; ++i) {
      const std::optional<IsoBox> box = ReadIsoBox(m_file, at, end);
      if (!box) return;
      at = box->end;
      const std::string& type = box->type;
      if (type == "trak" || type == "udta") {
        Children(box->payload, box->end, depth + 1);
      } else if (type == "meta") {
        Meta(*box);
      } else if (type == "\xa9xyz") {
        BlankXyz(m_file, *box, m_patches);
      } else if (type == "loci") {
        BlankLoci(*box, m_patches);
      }
    }
  }

 private:
  // QuickTime's meta box has no version; the ISO one has four bytes of it.
  void Meta(const IsoBox& meta) {
    std::string start;
    if (!m_file.Read(meta.payload, std::min<std::int64_t>(8, meta.end - meta.payload), start)) return;
    const std::int64_t children = start.size() == 8 && start.substr(4) == "hdlr" ? meta.payload : meta.payload + 4;
    std::vector<std::uint32_t> locationKeys;
    std::optional<IsoBox> items;
    std::int64_t at = children;
    for (int i = 0; i < kMaxIsoChildren; ++i) {
      const std::optional<IsoBox> box = ReadIsoBox(m_file, at, meta.end);
      if (!box) break;
      at = box->end;
      if (box->type == "keys") locationKeys = LocationKeys(*box);
      if (box->type == "ilst") items = box;
      if (box->type == "\xa9xyz") BlankXyz(m_file, *box, m_patches);
      if (box->type == "loci") BlankLoci(*box, m_patches);
    }
    if (items && !locationKeys.empty()) Items(*items, locationKeys);
  }

  // The 1-based indices of the location key in a "keys" box.
  std::vector<std::uint32_t> LocationKeys(const IsoBox& keys) {
    std::vector<std::uint32_t> found;
    std::string count;
    if (!m_file.Read(keys.payload, 8, count)) return found;
    std::int64_t at = keys.payload + 8;
    const std::uint32_t entries = Get32(count, 4, true);
    for (std::uint32_t index = 1; index <= entries && index <= kMaxIsoChildren; ++index) {
      const std::optional<IsoBox> key = ReadIsoBox(m_file, at, keys.end);
      if (!key) break;
      at = key->end;
      std::string name;
      if (key->end - key->payload == sizeof(kLocationKey) - 1 &&
          m_file.Read(key->payload, sizeof(kLocationKey) - 1, name) && name == kLocationKey)
        found.push_back(index);
    }
    return found;
  }

  void Items(const IsoBox& list, const std::vector<std::uint32_t>& locationKeys) {
    std::int64_t at = list.payload;
    std::string head;
    for (int i = 0; i < kMaxIsoChildren; ++i) {
      const std::optional<IsoBox> item = ReadIsoBox(m_file, at, list.end);
      if (!item || !m_file.Read(item->start + 4, 4, head)) break;
      at = item->end;
      const std::uint32_t index = Get32(head, 0, true);
      for (std::uint32_t key : locationKeys) {
        if (key == index) BlankDataValue(m_file, *item, m_patches);
      }
    }
  }

  const CScanBytes& m_file;
  BytePatches& m_patches;
};

}  // namespace

BytePatches MovieLocationPatches(const CScanBytes& file) {
  BytePatches patches;
  std::int64_t at = 0;
  CMovieWalk walk(file, patches);
  for (int i = 0; i < kMaxIsoChildren; ++i) {
    const std::optional<IsoBox> box = ReadIsoBox(file, at, file.Size());
    if (!box) break;
    // Only the first box tells what the file is: anything but a movie's
    // (or an old QuickTime file's) boxes is no movie to walk.
    if (i == 0 && box->type != "ftyp" && box->type != "moov" && box->type != "mdat" && box->type != "wide" &&
        box->type != "free" && box->type != "skip")
      break;
    if (box->type == "moov") walk.Children(box->payload, box->end, 1);
    at = box->end;
  }
  return patches;
}

}  // namespace velto
