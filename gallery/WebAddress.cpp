#include "gallery/WebAddress.h"

namespace velto {

std::string_view PathAfterHost(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  std::size_t scheme = address.find(kScheme);
  if (scheme == std::string_view::npos) return address;
  // Searching past the scheme keeps its own slashes from matching.
  std::size_t slash = address.find('/', scheme + kScheme.size());
  return slash == std::string_view::npos ? std::string_view() : address.substr(slash);
}

}  // namespace velto
