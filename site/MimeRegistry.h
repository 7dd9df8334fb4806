#pragma once
// The system's registry of file types: a mime.types file ("type ext ext ...",
// "#" comments), read once, at the first lookup. One a dispatcher, so each
// site reads the file it was given and no other site's path touches it.
//
//   CMimeRegistry registry("/etc/mime.types");
//   if (registry.Lookup(".png", type)) ...

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace velto {

inline constexpr const char* kSystemMimeTypes = "/etc/mime.types";

class CMimeRegistry {
 public:
  // A missing or unreadable file is an empty registry.
  explicit CMimeRegistry(std::string path = kSystemMimeTypes) : m_strPath(std::move(path)) {}
  CMimeRegistry(const CMimeRegistry&) = delete;
  CMimeRegistry& operator=(const CMimeRegistry&) = delete;

  // The type the registry gives for an extension with its dot, in any case.
  // False when the registry has none (or there is no registry file).
  bool Lookup(const std::string& extensionWithDot, std::string& type) const;

 private:
  const std::unordered_map<std::string, std::string>& Read() const;

  std::string m_strPath;
  // Filled once by whichever thread looks up first; read without a lock afterwards.
  mutable std::once_flag m_read;
  mutable std::unordered_map<std::string, std::string> m_types;
};

}  // namespace velto
