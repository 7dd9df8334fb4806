#pragma once
// What goes into a folder's ZIP download and the name it is saved under;
// the page that streams it is pages/FolderZipPage.cpp.

#include <memory>
#include <string>
#include <vector>

#include "gallery/HomeFiles.h"
#include "gallery/finding/ZipStream.h"

namespace velto {

// The photos and videos of folder, by the listing's rules (hidden and system
// entries left out), in name order; with recursive, those of its sub-folders
// too, named "sub/x.jpg". A folder reached twice through links is read once.
// Nothing that own holds goes in, whatever link leads to it.
std::vector<ZipEntrySource> FolderZipEntries(const std::string& folder, bool recursive, const CHomeFiles& own);

// The "Content-Disposition" line for an archive named after the folder: a
// UTF-8 filename* and an ASCII fallback for clients without it.
std::string ZipDisposition(const std::string& folderName);

}  // namespace velto
