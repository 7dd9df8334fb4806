#pragma once
// A folder's photos and videos as one ZIP download, streamed as it is sent:
// the answer carries the archive's length and a source the engine pulls.

#include <memory>
#include <string>
#include <vector>

#include "gallery/HomeFiles.h"
#include "gallery/PageAnswer.h"
#include "gallery/PageRequest.h"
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

// The answer to "?action=zip" of an album folder, "&all=1" with its
// sub-folders, without the home's own files; Not Found for anything else.
// With positions, every entry goes out with its position blanked.
CPageAnswer FolderZipAnswer(const CPageRequest& request, const CHomeFiles& own,
                            std::shared_ptr<CPositionPatchCache> positions = nullptr);

}  // namespace velto
