// The position of a HEIF or AVIF photo: its Exif item (a TIFF structure
// behind a 4-byte offset) and its XMP item, found through the meta box's
// item list and item locations.

#include <map>
#include <string>
#include <vector>

#include "gallery/media/position/ExifPosition.h"
#include "gallery/media/position/IsoBox.h"
#include "gallery/media/position/PositionScan.h"

namespace velto {

namespace {

// Resolves metadata items to byte ranges, scans their joined bytes and sends the resulting patches
// back to where those bytes lie in the file. HeifPositionPatches drives it: ReadItemKinds picks
// the item ids, ReadLocations gives their extents, ReadItem joins these and MapToFile undoes the
// join. Offsets of three kinds are in play, counted from the file, the meta payload or an item, so
// a position must be moved before it is used against another of them. What cannot be read is left
// out of the result rather than reported.
struct Extent {
  std::int64_t offset = 0;  // in the file
  std::int64_t length = 0;
};

enum class ItemKind { kExif, kXmp };

// Reads an unsigned number of size bytes (0, 4 or 8) at at.
bool ReadSized(std::string_view bytes, std::size_t& at, int size, std::uint64_t& value) {
  if (size != 0 && size != 4 && size != 8) return false;
  if (at + static_cast<std::size_t>(size) > bytes.size()) return false;
  // Size 0 is a field the box leaves out: its value is 0 and at stays where it is.
  value = size == 0 ? 0 : size == 4 ? Get32(bytes, at, true) : Get64(bytes, at, true);
  at += static_cast<std::size_t>(size);
  return true;
}

// The Exif and XMP items of the item list ("iinf" and its "infe" entries).
std::map<std::uint32_t, ItemKind> ReadItemKinds(const CScanBytes& meta, const IsoBox& iinf) {
  std::map<std::uint32_t, ItemKind> kinds;
  std::string head;
  if (!meta.Read(iinf.payload, 4, head)) return kinds;
  // 4 bytes of version and flags, then an entry count of 2 bytes in version 0 and 4 in later ones.
  // The count itself is not used: the box's end stops the loop.
  std::int64_t at = iinf.payload + 4 + (head[0] == 0 ? 2 : 4);
  for (int i = 0; i < kMaxIsoChildren; ++i) {
    const std::optional<IsoBox> infe = ReadIsoBox(meta, at, iinf.end);
    if (!infe) break;
    at = infe->end;
    std::string entry;
    // Entries below version 2 carry no four-character item type to go by.
    if (infe->type != "infe" || !meta.Read(infe->payload, static_cast<std::size_t>(infe->end - infe->payload), entry) ||
        entry.size() < 4 || entry[0] < 2)
      continue;
    const bool wide = entry[0] >= 3;
    // Version and flags (4), the id (2, or 4 when wide) and a 2-byte protection index come first,
    // so the type is at 8 or 10.
    const std::size_t typeAt = 4 + (wide ? 4 : 2) + 2;
    if (entry.size() < typeAt + 4) continue;
    const std::uint32_t id = wide ? Get32(entry, 4, true) : Get16(entry, 4, true);
    const std::string type = entry.substr(typeAt, 4);
    if (type == "Exif") kinds[id] = ItemKind::kExif;
    // The content type is text somewhere after the item type, behind a name of any length, hence a
    // search instead of a fixed offset.
    if (type == "mime" && entry.find("application/rdf+xml", typeAt) != std::string::npos) kinds[id] = ItemKind::kXmp;
  }
  return kinds;
}

// The extents of the wanted items ("iloc"), in file offsets; idatStart is
// where the meta box's own data lies, for items stored there.
std::map<std::uint32_t, std::vector<Extent>> ReadLocations(const std::string& iloc, std::int64_t idatStart,
                                                           const std::map<std::uint32_t, ItemKind>& wanted) {
  std::map<std::uint32_t, std::vector<Extent>> found;
  if (iloc.size() < 8) return found;
  const int version = iloc[0];
  const auto sizes = static_cast<unsigned char>(iloc[4]), more = static_cast<unsigned char>(iloc[5]);
  // Each half byte is a field size: 0x44 means 4-byte offsets and 4-byte lengths.
  const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
  const int indexSize = version >= 1 ? (more & 15) : 0;
  std::size_t at = 6;
  std::uint64_t count = 0;
  // For versions 0 and 1 this reads nothing, as their 2-byte count is taken just below; later
  // versions have 4 bytes.
  if (!ReadSized(iloc, at, version < 2 ? 0 : 4, count)) return found;
  if (version < 2) {
    if (at + 2 > iloc.size()) return found;
    count = Get16(iloc, at, true);
    at += 2;
  }
  for (std::uint64_t item = 0; item < count && item < kMaxIsoChildren; ++item) {
    std::uint64_t id = 0, base = 0;
    int method = 0;
    if (version < 2) {
      if (at + 2 > iloc.size()) return found;
      id = Get16(iloc, at, true);
      at += 2;
    } else if (!ReadSized(iloc, at, 4, id)) {
      return found;
    }
    if (version >= 1) {
      if (at + 2 > iloc.size()) return found;
      // The low 4 bits say what the offsets count from: 0 is the file, 1 the meta box's idat data.
      // Items with another method are read through but not kept.
      method = Get16(iloc, at, true) & 15;
      at += 2;
    }
    if (at + 2 > iloc.size()) return found;
    at += 2;  // data reference
    if (!ReadSized(iloc, at, baseSize, base) || at + 2 > iloc.size()) return found;
    const std::uint16_t extents = Get16(iloc, at, true);
    at += 2;
    std::vector<Extent> list;
    for (std::uint16_t e = 0; e < extents; ++e) {
      std::uint64_t index = 0, offset = 0, length = 0;
      // Fields are read for unwanted items too, since only their sizes lead to the next item. A
      // box cut short ends the parse, and the items completed before still count.
      if (!ReadSized(iloc, at, indexSize, index) || !ReadSized(iloc, at, offsetSize, offset) ||
          !ReadSized(iloc, at, lengthSize, length))
        return found;
      // Base 1000 and offset 24 give 1024; with method 1 and idat data at 500 they give 1524.
      const std::uint64_t start = base + offset + (method == 1 ? static_cast<std::uint64_t>(idatStart) : 0);
      // Half the 64-bit range leaves room to add a position inside the extent later without
      // overflow.
      if (start > static_cast<std::uint64_t>(INT64_MAX / 2) || length > static_cast<std::uint64_t>(kMaxMetadataBlock))
        list.clear();
      else
        list.push_back({static_cast<std::int64_t>(start), static_cast<std::int64_t>(length)});
    }
    if ((method == 0 || method == 1) && wanted.contains(static_cast<std::uint32_t>(id)) && !list.empty())
      found[static_cast<std::uint32_t>(id)] = std::move(list);
  }
  return found;
}

// An item's bytes, its extents one after another.
bool ReadItem(const CScanBytes& file, const std::vector<Extent>& extents, std::string& item) {
  item.clear();
  std::string piece;
  for (const Extent& extent : extents) {
    // Checked before the read, so many extents together cannot grow the item past the limit that
    // each one keeps alone.
    if (static_cast<std::int64_t>(item.size()) + extent.length > kMaxMetadataBlock ||
        !file.Read(extent.offset, static_cast<std::size_t>(extent.length), piece))
      return false;
    item += piece;
  }
  return true;
}

// Patches at offsets of the item's bytes moved to the file, split where
// an extent ends.
void MapToFile(const BytePatches& inItem, const std::vector<Extent>& extents, BytePatches& patches) {
  for (const BytePatch& patch : inItem) {
    std::int64_t extentStart = 0;
    for (const Extent& extent : extents) {
      // extentStart is where this extent begins within the item. With 100 bytes at 1000 and 50 at
      // 5000, a 20-byte patch at 90 becomes 10 bytes at 1090 and 10 at 5000.
      const std::int64_t from = std::max(patch.offset, extentStart);
      const std::int64_t to = std::min(patch.offset + static_cast<std::int64_t>(patch.bytes.size()),
                                       extentStart + extent.length);
      if (from < to)
        patches.push_back({extent.offset + (from - extentStart),
                           patch.bytes.substr(static_cast<std::size_t>(from - patch.offset),
                                              static_cast<std::size_t>(to - from))});
      extentStart += extent.length;
    }
  }
}

}  // namespace

BytePatches HeifPositionPatches(const CScanBytes& file) {
  BytePatches patches;
  std::int64_t at = 0;
  std::optional<IsoBox> meta;
  for (int i = 0; i < kMaxIsoChildren && !meta; ++i) {
    const std::optional<IsoBox> box = ReadIsoBox(file, at, file.Size());
    if (!box) break;
    if (box->type == "meta") meta = box;
    at = box->end;
  }
  std::string metaBytes;
  // The size is checked first, so a huge meta box is never loaded; no patches come of it.
  if (!meta || meta->end - meta->payload > kMaxMetadataBlock ||
      !file.Read(meta->payload, static_cast<std::size_t>(meta->end - meta->payload), metaBytes))
    return patches;
  // Its children, past the meta box's version and flags, in offsets of metaBytes.
  const CScanBytes children(metaBytes);
  std::optional<IsoBox> iinf, iloc;
  std::int64_t idatStart = 0;
  at = 4;
  for (int i = 0; i < kMaxIsoChildren; ++i) {
    const std::optional<IsoBox> box = ReadIsoBox(children, at, children.Size());
    if (!box) break;
    if (box->type == "iinf") iinf = box;
    if (box->type == "iloc") iloc = box;
    // Moved to a file offset at once, as the extents are read from the file while children counts
    // from the meta payload.
    if (box->type == "idat") idatStart = meta->payload + box->payload;
    at = box->end;
  }
  if (!iinf || !iloc) return patches;
  const std::map<std::uint32_t, ItemKind> kinds = ReadItemKinds(children, *iinf);
  if (kinds.empty()) return patches;
  const auto locations =
      ReadLocations(metaBytes.substr(static_cast<std::size_t>(iloc->payload),
                                     static_cast<std::size_t>(iloc->end - iloc->payload)),
                    idatStart, kinds);
  for (const auto& [id, extents] : locations) {
    std::string item;
    if (!ReadItem(file, extents, item)) continue;
    BytePatches inItem;
    if (kinds.at(id) == ItemKind::kXmp) {
      AddXmpPatches(item, 0, inItem);
    } else if (item.size() >= 4) {
      // The TIFF header lies this far past the offset's own 4 bytes.
      const std::int64_t tiff = 4 + static_cast<std::int64_t>(Get32(item, 0, true));
      const CScanBytes bytes(item);
      // An offset of 6 puts the TIFF header at 10 in the item. One that points past the item
      // leaves inItem empty.
      if (tiff < bytes.Size()) inItem = ExifPositionPatches(bytes, tiff, bytes.Size() - tiff);
    }
    MapToFile(inItem, extents, patches);
  }
  return patches;
}

}  // namespace velto
