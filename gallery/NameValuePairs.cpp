/*
 * Walks the list in place without copying, so the values handed out are views into the caller's
 * buffer and last only as long as it does.
 */
#include "gallery/NameValuePairs.h"

namespace velto {

bool AnyPairValue(std::string_view list, char separator, std::string_view name,
                  const std::function<bool(std::string_view value)>& visit) {
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    std::string_view pair = list.substr(0, end);
    if (separator == ';') {
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    }
    // The size test keeps pair[name.size()] in range; for name "a", "a=" gives an empty value and
    // "ab=1" fails at 'b'.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=' &&
        visit(pair.substr(name.size() + 1)))
      return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

std::optional<std::string_view> PairValue(std::string_view list, char separator, std::string_view name) {
  std::optional<std::string_view> found;
  AnyPairValue(list, separator, name, [&found](std::string_view value) {
    found = value;
    return true;
  });
  return found;
}

}  // namespace velto
