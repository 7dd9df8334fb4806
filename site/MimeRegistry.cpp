/*
 * Gives the content type of a file extension by parsing a mime.types file into a map at the first
 * lookup and searching that map from then on.
 */
#include "site/MimeRegistry.h"

#include <fstream>
#include <sstream>

#include "platform/AsciiCase.h"
#include "site/MimeTable.h"

namespace velto {

const std::unordered_map<std::string, std::string>& CMimeRegistry::Read() const {
  std::call_once(m_read, [this] {
    std::ifstream in(m_strPath);
    std::string line;
    while (std::getline(in, line)) {
      // With no "#", find gives npos and the whole line stays.
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string type;
      std::string extension;
      // A blank line or a type over 99 characters adds nothing.
      if (!(words >> type) || type.size() > kMaxMimeTypeLength) continue;
      while (words >> extension) m_types.emplace(AsciiLower(extension), type);  // the first line naming it wins
    }
  });
  return m_types;
}

bool CMimeRegistry::Lookup(const std::string& extensionWithDot, std::string& type) const {
  // A lone "." is refused before it can cause the file to be read.
  if (extensionWithDot.size() < 2 || extensionWithDot[0] != '.') return false;
  const std::unordered_map<std::string, std::string>& types = Read();
  auto found = types.find(AsciiLower(extensionWithDot.substr(1)));
  if (found == types.end()) return false;
  type = found->second;
  return true;
}

}  // namespace velto
