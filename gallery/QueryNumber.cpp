#include "gallery/QueryNumber.h"

#include <climits>
#include <cstdlib>

#include "gallery/GalleryRouter.h"

namespace velto {

int ParseDecimal(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  // Out of range saturates rather than wrapping into another meaning.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int QueryNumber(const std::string& query, const std::string& name) {
  std::string value;
  if (!CGalleryRouter::GetQueryParam(query, name, value)) return 0;
  return ParseDecimal(value);
}

}  // namespace velto
