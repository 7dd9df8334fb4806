#pragma once
// The system's registry of file types: a mime.types file ("type ext ext ...",
// "#" comments), read once on first use.

#include <string>

namespace velto {

// "/etc/mime.types" unless changed; a change is read at the next lookup.
void SetMimeRegistryPath(const std::string& path);
// The type the registry gives for an extension with its dot, in any case.
// False when the registry has none (or there is no registry file).
bool LookupRegisteredType(const std::string& extensionWithDot, std::string& type);

}  // namespace velto
