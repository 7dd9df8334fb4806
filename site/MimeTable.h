#pragma once
// The built-in table of content types by file extension, used when the
// registry of file types (site/MimeRegistry.h) knows nothing.

#include <cstddef>
#include <string>

namespace velto {

constexpr std::size_t kMaxMimeTypeLength = 99;

// Fills the built-in table; called once by start-up before the server runs.
// Read-only afterwards, so lookups need no lock.
void BuildMimeTable();
// Exact, case-sensitive lookup of a lower-case extension without its dot.
// The type is left as it was when the extension is not in the table.
bool LookupMimeType(const std::string& extension, std::string& type);
// Number of extensions in the table.
std::size_t MimeTableSize();

}  // namespace velto
