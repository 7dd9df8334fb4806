/*
 * Lists the files for a folder's ZIP download and writes the header line that names the archive.
 * FolderZipEntries starts a depth-first walk in AddFolder, which carries its options, the folders
 * already entered and the growing result in one ZipWalk.
 */
#include "gallery/finding/FolderZip.h"

#include <algorithm>

#include "gallery/DirectoryEntry.h"
#include "gallery/HtmlEscape.h"
#include "platform/FolderWalk.h"

namespace velto {

namespace {

struct ZipWalk {
  bool recursive;
  const CHomeFiles& own;
  CFolderWalk folders{};
  std::vector<ZipEntrySource> entries{};
};

void AddFolder(const std::string& folder, const std::string& prefix, int depth, ZipWalk& walk) {
  if (walk.own.Holds(folder) || !walk.folders.Enter(folder, depth)) return;
  std::vector<DirectoryEntry> listed;
  if (!ReadDirectoryEntries(folder, true, listed)) return;
  // Sorting by bytes makes the order independent of how the disk lists the folder. It serves both
  // loops below: a folder's own files come first, then its sub-folders.
  std::sort(listed.begin(), listed.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // A folder given as "/" keeps its single slash, so paths do not begin with "//".
  std::string base = folder.ends_with('/') ? folder : folder + "/";
  for (const DirectoryEntry& entry : listed) {
    // Files are checked one by one as well, because a held file may lie in a folder that is not
    // held itself.
    if (entry.IsDirectory() || walk.own.Holds(base + entry.name)) continue;
    walk.entries.push_back({prefix + entry.name, base + entry.name, static_cast<std::int64_t>(entry.size),
                            entry.WriteSeconds()});
  }
  if (!walk.recursive) return;
  for (const DirectoryEntry& entry : listed) {
    if (entry.IsDirectory()) AddFolder(base + entry.name, prefix + entry.name + "/", depth + 1, walk);
  }
}

}  // namespace

std::vector<ZipEntrySource> FolderZipEntries(const std::string& folder, bool recursive, const CHomeFiles& own) {
  ZipWalk walk{recursive, own};
  AddFolder(folder, "", 0, walk);
  // The move is needed: a member of a local is not moved by a plain return, and the list would be
  // copied.
  return std::move(walk.entries);
}

std::string ZipDisposition(const std::string& folderName) {
  std::string file = folderName + ".zip";
  // Quotes, backslashes and characters outside printable ASCII have no
  // place in the plain form (one "_" each); filename* carries the real name.
  std::string fallback;
  for (char c : file) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xc0) continue;  // the rest of a UTF-8 character
    // Only the first byte of a UTF-8 character gets here, so "Été.zip" becomes "_t_.zip".
    fallback += byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' ? '_' : c;
  }
  return "Content-Disposition: attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + EncodeUrlPath(file) +
         "\r\n";
}

}  // namespace velto
