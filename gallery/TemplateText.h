#pragma once
// A page template found by number and formatted in one step.

#include <string>

#include "gallery/Templates.h"

namespace velto {

// The template formatted with args within its length + margin; a missing
// template gives an empty text.
template <typename... Args>
std::string FormatTemplateNumber(int number, std::size_t margin, Args... args) {
  std::string format;
  if (!LoadTemplate(number, format)) return {};
  return FormatTemplate(format, margin, args...);
}

}  // namespace velto
