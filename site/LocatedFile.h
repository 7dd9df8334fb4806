#pragma once
// The file or folder that answers a request, as the path's one lookup saw
// it: every later step reads this instead of asking the disk again.

#include <cstdint>
#include <string>

#include "platform/FileInfo.h"

namespace velto {

struct CLocatedFile {
  std::string path;              // full path, no trailing "/"
  std::uint32_t attributes = 0;  // FileAttribute bits
  FileIdentity identity;         // the version the lookup saw
};

}  // namespace velto
