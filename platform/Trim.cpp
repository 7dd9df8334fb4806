/*
 * Narrows a view to its first and last non-blank bytes without copying, so the caller's text must
 * outlive the result.
 */
#include "platform/Trim.h"

namespace velto {

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace velto
