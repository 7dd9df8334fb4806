#pragma once
// The content types of file extensions: the system's registry of file types
// (/etc/mime.types), then the built-in table.

#include <string>

namespace velto {

// Fills the built-in table; called once by start-up before the server runs.
void BuildMimeTable();
// Exact lookup of a lower-case extension without its dot.
bool LookupMimeType(const std::string& extension, std::string& type);
// The registry of file types; "/etc/mime.types" unless changed (tests).
void SetMimeRegistryPath(const std::string& path);
// The type the registry gives for an extension with its dot, any case.
bool LookupRegisteredType(const std::string& extensionWithDot, std::string& type);

}  // namespace velto
